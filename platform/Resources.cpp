/*
 * Keeps one process-wide list of resource modules and finds dialogs, strings and icons in them by
 * linear search. AfxFindResourceHandle walks the list to pick the module that holds an identifier;
 * the Find functions then look inside a single module and give null for a null handle.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<HINSTANCE>& Modules() {
    // Built on first use: registrars run during static initialisation, in no fixed order.
    static std::vector<HINSTANCE> modules;
    return modules;
}

// The result points into the range's own storage, so it is valid only while that table is; the
// first of duplicate identifiers wins.
template <class Range, class Id>
auto FindById(const Range& range, Id nID) -> decltype(&*range.begin()) {
    for (const auto& r : range)
        if (r.nID == nID) return &r;
    return nullptr;
}
}  // namespace

void AfxAddResourceModule(HINSTANCE hModule) {
    if (hModule) Modules().insert(Modules().begin(), hModule);
}

void AfxRemoveResourceModule(HINSTANCE hModule) {
    auto& modules = Modules();
    // Drops every copy, so one removal undoes repeated additions.
    modules.erase(std::remove(modules.begin(), modules.end(), hModule), modules.end());
}

const DialogTemplate* FindDialogTemplate(HINSTANCE hModule, UINT nID) {
    if (!hModule) return nullptr;
    // This table holds pointers, which may be null, so FindById does not fit.
    for (const DialogTemplate* t : hModule->dialogs)
        if (t && t->nID == nID) return t;
    return nullptr;
}

const StringResource* FindStringResource(HINSTANCE hModule, UINT nID) {
    return hModule ? FindById(hModule->strings, nID) : nullptr;
}

const IconResource* FindIconResource(HINSTANCE hModule, UINT nID) {
    return hModule ? FindById(hModule->icons, nID) : nullptr;
}

HINSTANCE AfxFindResourceHandle(UINT nID, ResourceType type) {
    for (HINSTANCE m : Modules()) {
        const bool found = (type == RT_DIALOG && FindDialogTemplate(m, nID)) ||
                           (type == RT_STRING && FindStringResource(m, nID)) ||
                           (type == RT_GROUP_ICON && FindIconResource(m, nID));
        if (found) return m;
    }
    return nullptr;
}
