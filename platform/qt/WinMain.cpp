// The process entry point: the platform's start-up, which hands over to the application object.
#include "platform/WinApp.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
