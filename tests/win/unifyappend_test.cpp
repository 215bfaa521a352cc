// Unify's append on real files: the joined bytes, the log of each step, and
// a target left as it was (with no new file beside it) whenever it fails.
#include "app.h"
#include "test_support.h"
#include "unifyappend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AppendFile, JoinsOrRefusesAndLogsEachStep) {
    TempDir dir;
    // This file does not exist yet; the first case creates it.
    const std::wstring target = dir.path() + L"\\t.bin";
    const std::wstring source = dir.WriteFile(L"s.bin", "345");
    const std::wstring readOnly = dir.WriteFile(L"ro.bin", "ro");
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring opening = L"Opening destanation file - ";
    // The cases run in order and build on each other: the first makes the target "345", the second
    // appends the same bytes for "345345", and the failing ones after it must leave exactly that.
    // The source that is the target is spelled with an extra "\.\", so comparing the two path
    // strings would not catch it.
    const struct {
        const char* name;
        std::wstring target;
        std::wstring source;
        DWORD error;
        std::string joined;  // the target's bytes after
        std::vector<std::wstring> log;
    } cases[] = {
        {"new target", target, source, 0, "345",
         {opening + target, L"Opening source file - " + source, L"Writing file ........... "}},
        {"existing target", target, source, 0, "345345",
         {opening + target, L"Opening source file - " + source, L"Writing file ........... "}},
        {"missing source", target, dir.path() + L"\\gone.bin", ERROR_FILE_NOT_FOUND, "345345",
         {opening + target, L"Opening source file - " + dir.path() + L"\\gone.bin", L"Can not open the file to be added",
          SystemErrorText(ERROR_FILE_NOT_FOUND)}},
        {"source is the target", target, dir.path() + L"\\.\\t.bin", kAppendSourceIsTarget, "345345",
         {opening + target, L"Opening source file - " + dir.path() + L"\\.\\t.bin",
          L"The file to be added is the new file itself"}},
        {"read-only target", readOnly, source, ERROR_ACCESS_DENIED, "ro",
         {opening + readOnly, L"Opening source file - " + source, L"Writing file ........... ",
          L"Can not replace " + readOnly, SystemErrorText(ERROR_ACCESS_DENIED)}},
        {"no target name", L"", source, ERROR_INVALID_NAME, "",
         {opening, L"Can not create the new file", SystemErrorText(ERROR_INVALID_NAME)}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> log;
        // An error of 0 is success. The callback collects the lines in order, so the log also
        // shows how far a failing run got.
        EXPECT_EQ(AppendFile(c.target, c.source, [&log](const std::wstring& line) { log.push_back(line); }), c.error)
            << c.name;
        EXPECT_EQ(log, c.log) << c.name;
        // Without a target name there is no file to read back.
        if (!c.target.empty()) {
            EXPECT_EQ(ReadFileOrMissing(c.target), c.joined) << c.name;
        }
        // Only the files the test made: no joined file is left beside the target.
        EXPECT_EQ(FilesIn(dir.path()).size(), 3u) << c.name;
    }
    // DeleteFile refuses read-only files, so the attribute has to go before the folder's
    // destructor removes them.
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
