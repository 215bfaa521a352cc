// The editor's entry point.
#include "kivapp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    CKivApp app;
    return app.Run();
}
