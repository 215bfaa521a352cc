// A report tool that hangs: it prints the start of a report, then never ends.
#include <windows.h>

int main() {
    const char text[] = "Bug Repport Tool, stuck\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, sizeof text - 1, &written, nullptr);
    Sleep(INFINITE);
    return 0;
}
