// The registry of content-view kinds.
#include "contentview.h"

#include <map>

namespace {

// Maps registered content kinds to factories and builds an entry's view with the factory of the
// kind its name selects.
std::map<ContentKind, ContentViewFactory>& Factories() {
    // Built on first use, so a registration made during static initialisation already finds the
    // map.
    static std::map<ContentKind, ContentViewFactory> factories;
    return factories;
}

}  // namespace

void RegisterContentView(ContentKind kind, ContentViewFactory factory) {
    Factories()[kind] = std::move(factory);
}

std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry) {
    auto found = Factories().find(ChooseContentKind(entry));
    // Calling an empty std::function throws, so one counts as no factory.
    return found == Factories().end() || !found->second ? nullptr : found->second(entry);
}
