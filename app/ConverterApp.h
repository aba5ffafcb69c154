// CConverterApp: the application object, whose whole life is one run of the converter window.
#pragma once

#include "platform/Platform.h"

class CConverterApp : public CWinApp {
public:
    CConverterApp();
    BOOL InitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()
};

extern CConverterApp theApp;
