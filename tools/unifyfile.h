// The unify tool: appends one file to the end of another (created when it
// does not exist), one source per "Do It".
#pragma once

#include "formview.h"

#include <string>

class CUnifyFile : public CFormView {
public:
    static constexpr int kTargetBox = 114;
    static constexpr int kTargetBrowse = 111;
    static constexpr int kSourceBox = 112;
    static constexpr int kSourceBrowse = 110;
    static constexpr int kLogBox = 117;
    static constexpr int kDoItButton = IDOK;
    static constexpr int kCancelButton = IDCANCEL;

    CUnifyFile();
    ~CUnifyFile() override;

private:
    void OnButton(int id) override;
    void Browse(int box, bool mustExist);
    void Append();
    void Log(const std::wstring& line);
};
