// A saved visits system (the saved game's VisitSystemBuffer) over arbitrary
// bytes: a failed read must leave the system as it was; a successful one
// must write a form that reads back to the same bytes, and the same bytes
// applied again (read over the entries of the state they replace, as a
// continued game's load) must leave a system that writes the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"
#include "Tests/Fuzz/CaptureRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OstrakVisitsSystem visits;
    auto* kept = new OstrakVisitEntry();
    kept->Name = NameString("Fuzz/Kept");
    visits.ActiveVisits.Add(kept);
    visits.LastHelperDay = 7;
    const char* bytes = reinterpret_cast<const char*>(data);
    if (!visits.Apply(bytes, static_cast<uint32_t>(size)))
    {
        if (visits.ActiveVisits.Size() != 1 || visits.ActiveVisits[0] != kept || visits.LastHelperDay != 7 ||
            !visits.Visits.IsEmpty() || visits.PostponedVisit)
            std::abort();
        return 0;
    }
    CheckCaptureRoundTrip(visits);
    std::string first(visits.Capture(nullptr), '\0');
    visits.Capture(first.empty() ? nullptr : &first[0]);
    for (int again = 0; again < 2; ++again)
    {
        if (!visits.Apply(bytes, static_cast<uint32_t>(size)))
            std::abort();
        std::string next(visits.Capture(nullptr), '\0');
        visits.Capture(next.empty() ? nullptr : &next[0]);
        if (next != first)
            std::abort();
    }
    return 0;
}
