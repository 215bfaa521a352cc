// The unify tool: appends one file to the end of another (created when it
// does not exist), one source per "Do It".
#pragma once

#include "contentview.h"

#include <string>

class CUnifyFile : public CContentView {
public:
    static constexpr int kTargetBox = 114;
    static constexpr int kTargetBrowse = 111;
    static constexpr int kSourceBox = 112;
    static constexpr int kSourceBrowse = 110;
    static constexpr int kLogBox = 117;
    static constexpr int kDoItButton = IDOK;
    static constexpr int kCancelButton = IDCANCEL;

    CUnifyFile() : CContentView(ContentKind::UnifyFile) {}
    ~CUnifyFile() override;

    HWND Control(int id) const { return GetDlgItem(hwnd(), id); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool OnCreate();
    void OnSize(int cx, int cy);
    void OnPaint();
    void OnCommand(int id);
    void Browse(int box, bool mustExist);
    void Append();
    void Log(const std::wstring& line);

    HFONT font_ = nullptr;
};
