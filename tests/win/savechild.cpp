// A process for the saving tests to write into: it holds marked data in its
// writable and in its read-only section, says it is ready, and waits to be
// ended.
#include <windows.h>

volatile char g_writable[] = "KIV-WRITABLE-DATA";
extern const char g_readOnly[];
const char g_readOnly[] = "KIV-READONLY-DATA";

int main(int argc, char** argv) {
    if (argc > 1) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (ready) {
            SetEvent(ready);
            CloseHandle(ready);
        }
    }
    // Both markers stay referenced, so that neither is left out of the image.
    const volatile char* readOnly = g_readOnly;
    for (;;) {
        Sleep(1000);
        if (g_writable[0] == 0 && readOnly[0] == 0) return 1;
    }
}
