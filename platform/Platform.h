// Everything the program's own code uses of the platform, in one include.
#pragma once

#include "platform/CString.h"
#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "platform/DialogTemplate.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "platform/MessageMap.h"
#include "platform/Resources.h"
#include "platform/Types.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
