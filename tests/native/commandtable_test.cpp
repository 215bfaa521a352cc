// The editors' command table: which editor takes a command and when it is enabled.
#include "commandtable.h"

#include <gtest/gtest.h>

TEST(CommandTable, VariantsTakeTheirCommands) {
    struct Case {
        uint32_t id;
        bool file, drive, memory;
    } cases[] = {
        {32780, true, true, true},    // Find Text
        {32789, false, true, false},  // Go To Sector
        {32888, false, true, false},  // MFT Record
        {32835, true, false, false},  // Move To
        {32839, true, true, true},    // Left Shift Words: the memory editor offers it too
        {32841, true, true, true},    // Left Shift Dwords
        {53180, true, true, true},    // the last bookmark entry
        {57603, false, false, false}, // Save is not a table command
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorCommandRule(c.id, EditorVariant::File).has_value(), c.file) << c.id;
        EXPECT_EQ(EditorCommandRule(c.id, EditorVariant::Drive).has_value(), c.drive) << c.id;
        EXPECT_EQ(EditorCommandRule(c.id, EditorVariant::Memory).has_value(), c.memory) << c.id;
    }
}

TEST(CommandTable, SelectionSpansEnable) {
    const HexSelection caret{1, 0, 5, 5};
    const HexSelection two{3, 0, 9, 8};  // backwards, two bytes
    const HexSelection seven{3, 0, 0, 6};
    const HexSelection eight{3, 0, 0, 7};
    struct Case {
        uint32_t id;
        HexSelection selection;
        bool enabled;
    } cases[] = {
        {32804, caret, false}, {32804, two, true},    {32898, two, true},   {32900, two, false},
        {32854, seven, false}, {32854, eight, true},  {32852, two, true},   {32880, caret, false},
    };
    for (const Case& c : cases) {
        const auto rule = EditorCommandRule(c.id, EditorVariant::File);
        ASSERT_TRUE(rule) << c.id;
        EXPECT_EQ(RuleAllows(*rule, c.selection, false, false), c.enabled) << c.id;
    }
    EXPECT_FALSE(RuleAllows(*EditorCommandRule(32790, EditorVariant::Drive), caret, false, false));
    EXPECT_TRUE(RuleAllows(*EditorCommandRule(32790, EditorVariant::Drive), caret, true, false));
    EXPECT_TRUE(RuleAllows(*EditorCommandRule(32888, EditorVariant::Drive), caret, false, true));
}
