// The three editors: files, drives and partitions, and process memory.
#pragma once

#include "diskrecords.h"
#include "editorview.h"

class CFileEditor : public CEditorView {
public:
    CFileEditor(CDocEntry entry, EditorServices services);
    bool Save() override;
    void SaveAs() override;

protected:
    void FirstUpdate() override;
    std::wstring ChangePrompt() const override;
    void StoreOnDestroy() override;
    std::optional<SourceKey> BookmarkKey() const override;
};

class CDriveEditor : public CEditorView {
public:
    CDriveEditor(CDocEntry entry, EditorServices services);
    bool Save() override;
    void SaveAs() override;
    uint32_t bytesPerSector() const { return bytesPerSector_; }
    const HexSelection& partitionRange() const { return partition_; }
    bool ntfs() const { return ntfs_; }
    // The first byte of the master file table (0 when the drive is not NTFS).
    uint64_t mftStart() const;
    // What the confirmation and the messages call the device: "Drive 1",
    // "Partition 2 in Drive 1", "Drive C:".
    std::wstring DeviceName() const;

protected:
    void FirstUpdate() override;
    std::wstring ChangePrompt() const override;
    void StoreOnDestroy() override;
    std::optional<SourceKey> BookmarkKey() const override;
    std::optional<uint64_t> MftStart() const override;

private:
    void MarkPartition() const;

    uint32_t bytesPerSector_ = 512;
    HexSelection partition_{};
    uint8_t ntfsData_[96] = {};
};

class CRamEditor : public CEditorView {
public:
    CRamEditor(CDocEntry entry, EditorServices services);
    bool Save() override;
    void SaveAs() override;
    uint64_t moduleBase() const { return base_; }
    uint64_t moduleSize() const { return size_; }
    // Why nothing is shown, when the module could not be read (else empty).
    const std::wstring& unreadable() const { return unreadable_; }

protected:
    void FirstUpdate() override;
    std::wstring ChangePrompt() const override;

private:
    void ShowUnreadable(DWORD error);

    std::wstring unreadable_;
    HWND message_ = nullptr;
    uint64_t base_ = 0;
    uint64_t size_ = 0;
};
