// Document, views, frame and the single-document template: one document, one
// frame and its views for the program's life.
#pragma once

#include "wnd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CFrameWnd;

class CView : public CWnd {
public:
    ~CView() override;
    CDocument* GetDocument() const { return document_; }
    // Called after every successful open; the default runs OnUpdate(nullptr, 0).
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint) {}
    // Creates the view's window as a child and attaches it to the document.
    [[nodiscard]] bool CreateView(HWND parent, const RECT& rect, UINT id, CDocument* document,
                                  DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    CFrameWnd* GetParentFrame() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class CDocument;
    CDocument* document_ = nullptr;
};

class CDocument : public CCmdTarget {
public:
    ~CDocument() override;

    const std::wstring& GetTitle() const { return title_; }
    virtual void SetTitle(const std::wstring& title);
    // What the frame's caption shows of the document: its title, unless a
    // document adds to it.
    virtual std::wstring FrameTitle() const { return title_; }
    const std::wstring& GetPathName() const { return pathName_; }
    virtual void SetPathName(const std::wstring& path, bool addToRecent);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::wstring& path);
    // The standard close: destroys the frame that shows this document.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& Views() const { return views_; }
    void UpdateAllViews(CView* sender, LPARAM hint);

    void SetFrame(CFrameWnd* frame) { frame_ = frame; }
    CFrameWnd* GetFrame() const { return frame_; }

protected:
    // Opens the file for reading with writes by others denied and closes it
    // again; on failure shows the standard report and returns false.
    bool CheckFileOpens(const std::wstring& path);

private:
    std::wstring title_;
    std::wstring pathName_;
    std::vector<CView*> views_;
    CFrameWnd* frame_ = nullptr;
};

class CFrameWnd : public CWnd {
public:
    ~CFrameWnd() override;
    // Creates the top-level window with menu and accelerators of resource
    // id, then its client views (OnCreateClient).
    [[nodiscard]] bool LoadFrame(UINT resourceId, CDocument* document);

    CView* GetActiveView() const { return activeView_; }
    void SetActiveView(CView* view, bool focus = true);
    CDocument* GetActiveDocument() const { return document_; }
    HACCEL Accelerators() const { return accelerators_; }
    // Turns a key of the accelerator table into its command, but only while
    // the command is enabled: a key whose command nobody takes goes on to the
    // window that has the focus. Alt with a letter typed in a child window
    // goes to the frame as the menu key it is. True when the message was used.
    bool TranslateAccelerators(const MSG& msg);

    // Caption: "document title - application title".
    void UpdateFrameTitle();
    // Sends the initial update to every view below the frame, depth first in
    // window order, including views created while it runs.
    void InitialUpdateViews();
    // Asks the update handlers of every item of a popup.
    void UpdateMenuItems(HMENU popup);
    // Runs a command through the active view, the document, the frame and
    // the application; true when someone took it. While modal work runs, no
    // command runs (false; update requests are still answered).
    bool RouteCommand(UINT id, CCmdUI* ui);
    virtual void OnIdleUpdate() {}
    // The status bar's message pane, for frames that have one.
    virtual void SetMessageText(const std::wstring& text) {}
    // Shows the frame; frames that restore their placement do it here.
    virtual void ActivateFrame(int showCommand) { ShowWindow(showCommand); }

protected:
    virtual bool OnCreateClient(CDocument* document) { return true; }
    virtual void RecalcLayout() {}
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PostNcDestroy() override;

private:
    CView* activeView_ = nullptr;
    CDocument* document_ = nullptr;
    HWND lastFocus_ = nullptr;  // the child that had the keyboard when the frame was left
    HACCEL accelerators_ = nullptr;
    std::vector<ACCEL> accelTable_;
};

// Work that runs on the window thread and lets messages run between its
// steps (a save) is modal for the whole program while a CModalWork lives, as
// a modal dialog is for its owner: the top-level window is disabled, frames
// run no command and refuse to close, and the work's own message loop
// dispatches only what MayDispatch allows.
class CModalWork {
public:
    explicit CModalWork(HWND any);
    ~CModalWork();
    CModalWork(const CModalWork&) = delete;
    CModalWork& operator=(const CModalWork&) = delete;

    static bool Active();
    // False for keyboard and mouse input meant for any window but `own` and
    // its children: a disabled window would not get it either, and input
    // posted to it must not reach the data being worked on.
    static bool MayDispatch(const MSG& msg, HWND own);

private:
    HWND root_ = nullptr;
    bool rootWasEnabled_ = false;
};

class CSingleDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;

    CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame);
    ~CSingleDocTemplate();

    // Opens an item (nullptr: a new document). The string reaches the
    // document unchanged. After success every view gets its initial update.
    // When the open that created the frame fails, the frame is destroyed.
    CDocument* OpenDocumentFile(const wchar_t* path, bool makeVisible);
    void CloseAllDocuments();

    CDocument* Document() const { return document_.get(); }
    // The frame; its window may be gone after the standard close.
    CFrameWnd* Frame() const { return frame_.get(); }

private:
    UINT resourceId_;
    DocFactory makeDoc_;
    FrameFactory makeFrame_;
    std::unique_ptr<CDocument> document_;
    std::unique_ptr<CFrameWnd> frame_;
};
