// CString::LoadString, in a file of its own: only what calls it brings in the resource registry,
// so the conversions link the byte text alone.
#include "platform/CString.h"
#include "platform/Resources.h"

bool CString::LoadString(unsigned int nID) {
    const StringResource* s = FindStringResource(AfxFindResourceHandle(nID, RT_STRING), nID);
    *this = s ? s->pszText : "";
    return s != nullptr;
}
