// The identifiers of the program's resources and commands, each value once.
//
// IDOK (1) and IDCANCEL (2) are the dialog manager's own and come from the platform; the encode
// and decode buttons carry them.
#pragma once

#include <cstddef>

#include "platform/Resources.h"
#include "platform/Types.h"

inline constexpr UINT IDD_ABOUTBOX = 100;          // About box template
inline constexpr UINT IDS_ABOUTBOX = 101;          // text of the system-menu About entry
inline constexpr UINT IDD_CONVERTER_DIALOG = 102;  // converter dialog template
inline constexpr UINT IDR_MAINFRAME = 128;         // application icon
inline constexpr int IDC_ENCODED = 1000;           // lower box, the encoded text
inline constexpr int IDC_PLAIN = 1001;             // upper box, the plain text
inline constexpr UINT IDM_ABOUTBOX = 0x0010;       // system-menu command for the About box
// A control's accessible name (and, before a line feed, its description) is the string with the
// control's identifier.
inline constexpr UINT IDS_ENCODED = IDC_ENCODED;  // the lower box's name for screen readers
inline constexpr UINT IDS_PLAIN = IDC_PLAIN;      // the upper box's name for screen readers

// System-menu commands leave the low four bits to the platform.
static_assert((IDM_ABOUTBOX & 0x000F) == 0);

namespace resource_ids {
// Identifiers that share a name space must differ: templates, strings and the icon among
// themselves, and the controls of one dialog among themselves.
constexpr UINT kResources[] = {IDD_ABOUTBOX, IDS_ABOUTBOX, IDD_CONVERTER_DIALOG, IDR_MAINFRAME,
                               IDS_ENCODED,  IDS_PLAIN,    AFX_IDS_APP_TITLE,
                               AFX_IDS_SYSTEM_MENU};
constexpr int kConverterControls[] = {IDOK, IDCANCEL, IDC_ENCODED, IDC_PLAIN};

template <class T, std::size_t N>
constexpr bool AllDifferent(const T (&values)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (values[i] == values[j]) return false;
    return true;
}
static_assert(AllDifferent(kResources));
// The program's system-menu commands and the platform's, compared as handlers see them.
constexpr UINT kSystemCommands[] = {
    IDM_ABOUTBOX & 0xFFF0, SC_MOVE,           SC_CLOSE, SC_CODEPAGE_UTF8,
    SC_CODEPAGE_SHIFT_JIS, SC_CODEPAGE_EUC_JP};
static_assert(AllDifferent(kSystemCommands));
static_assert(AllDifferent(kConverterControls));
}  // namespace resource_ids
