/*
 * Keeps the language, its catalog and a change count as one record owned by the current runtime;
 * Use overwrites it and the lookups read it afresh on each call.
 */
#include "engine/Translation.h"

#include "engine/Runtime.h"

#include <utility>

namespace Engine {
namespace {

struct InUse {
    std::string Language = "en";
    Catalog Words;
    uint64_t Changes = 0;
};

const Catalog* Words()
{
    const Runtime* runtime = Runtime::TryCurrent();
    return runtime ? &Runtime::Current().Owned<InUse>().Words : nullptr;
}

} // namespace

std::string_view Tr(std::string_view english)
{
    const Catalog* words = Words();
    return words ? words->Text(english) : english;
}

std::string_view TrCount(std::string_view singular, std::string_view plural, uint64_t count)
{
    const Catalog* words = Words();
    if (words)
        return words->Counted(singular, plural, count);
    // Without a catalog the English rule decides: 1 takes the singular, 0 and 2 the plural.
    return count == 1 ? singular : plural;
}

namespace Translation {

void Use(std::string language, Catalog catalog)
{
    InUse& inUse = Runtime::Current().Owned<InUse>();
    inUse.Language = std::move(language);
    inUse.Words = std::move(catalog);
    // Goes up even when the same language is put in use again.
    ++inUse.Changes;
}

const std::string& Language()
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string english = "en";
    return Runtime::TryCurrent() ? Runtime::Current().Owned<InUse>().Language : english;
}

uint64_t Changes() { return Runtime::TryCurrent() ? Runtime::Current().Owned<InUse>().Changes : 0; }

} // namespace Translation
} // namespace Engine
