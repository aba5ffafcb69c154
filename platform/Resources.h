// Resources: the dialog templates, strings and icons an executable carries, found by identifier.
//
// An executable's resources are one ResourceModule, registered while static objects are built
// (see AfxResourceModuleRegistrar). Departs from the classic API in that look-ups take numeric
// identifiers and a ResourceType directly rather than names made from integers.
#pragma once

#include <cstddef>
#include <span>

#include "platform/DialogTemplate.h"
#include "platform/Types.h"

enum class ResourceType { Dialog, String, GroupIcon };
inline constexpr ResourceType RT_DIALOG = ResourceType::Dialog;
inline constexpr ResourceType RT_STRING = ResourceType::String;
inline constexpr ResourceType RT_GROUP_ICON = ResourceType::GroupIcon;

// The string that names the application, where the program's string table has one.
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
// The name screen readers give the caption icon that opens the system menu; without one in the
// program's string table the platform names it itself.
inline constexpr UINT AFX_IDS_SYSTEM_MENU = 0xE001;

struct StringResource {
    UINT nID;
    const char* pszText;  // UTF-8
};

// One picture of an icon: XPM lines, or else the bytes of a PNG file.
struct IconImage {
    int cx, cy;
    const char* const* xpm;
    const unsigned char* png = nullptr;
    std::size_t pngSize = 0;
};

struct IconResource {
    UINT nID;
    std::span<const IconImage> images;
};

struct ResourceModule {
    std::span<const DialogTemplate* const> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
};

// Adds a module to the ones look-ups search; later modules are searched first, so a test can lay
// its own resources over the program's.
void AfxAddResourceModule(HINSTANCE hModule);
void AfxRemoveResourceModule(HINSTANCE hModule);

// The module that holds resource nID of the given type, or null.
HINSTANCE AfxFindResourceHandle(UINT nID, ResourceType type);

const DialogTemplate* FindDialogTemplate(HINSTANCE hModule, UINT nID);
const StringResource* FindStringResource(HINSTANCE hModule, UINT nID);
const IconResource* FindIconResource(HINSTANCE hModule, UINT nID);

// Registers a module for the life of the process (or of the registrar).
class AfxResourceModuleRegistrar {
public:
    explicit AfxResourceModuleRegistrar(HINSTANCE hModule) : m_hModule(hModule) {
        AfxAddResourceModule(hModule);
    }
    ~AfxResourceModuleRegistrar() { AfxRemoveResourceModule(m_hModule); }
    AfxResourceModuleRegistrar(const AfxResourceModuleRegistrar&) = delete;
    AfxResourceModuleRegistrar& operator=(const AfxResourceModuleRegistrar&) = delete;

private:
    HINSTANCE m_hModule;
};
