// The dialog templates the program carries, for the resource module to list.
#pragma once

#include "platform/DialogTemplate.h"

extern const DialogTemplate kConverterDialogTemplate;
extern const DialogTemplate kAboutBoxTemplate;
