// The Checksum menu: the sums of bytes, words, dwords and qwords of the
// selection and its SRC-32, with "Go There" to the offset a result names,
// and the Hashes window.
#pragma once

#include "editorhost.h"

#include <optional>

class CChecksumCommands : public CEditorCommands {
public:
    explicit CChecksumCommands(IEditorHost& host);

private:
    // The result in its dialog; "Go There" selects the unit stored at it.
    void Show(std::optional<uint64_t> result, unsigned unit);
    // The Hashes window over the selection, or the whole data without one.
    void ShowHashes();
};
