/*
 * Registers the texts and tuning numbers of the day log and the end log as named properties, and
 * derives two results from them. BuildDayLogParamText condenses a dweller's parameter levels into
 * one line: it looks up text ids in the config's tables and lets FormatCharacterText turn each id
 * into words for that character. GetEndLogSize turns the last day of the game into the sizes of
 * the end log. Both only read the config, so the tables must be filled beforehand; with empty
 * tables the day text stays empty. The day text also depends on gOstrakGlobalState.CurrentDay,
 * because level changes from earlier days do not count as news.
 */
#include "Ostrak/Visits/OstrakDiaryConfig.h"

#include <cmath>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGlobalState.h"

// One record type serves two tables, and Level means something different in each: in
// CriticalStateSpecialTexts it is matched with the worst level now, in ParamsLevelClearedTexts
// with the worst level before today's change.
RTTI_IMPLEMENT_RECORD(OstrakDiaryDwellerCriticalStateConfigHelper, "A day-log text for one level")

void OstrakDiaryDwellerCriticalStateConfigHelper::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryDwellerCriticalStateConfigHelper C;
    m->AddMemberProperty<RTTIPropertyUnsigned>("Level", &C::Level, 0, nullptr, "Parameter level");
    m->AddNameStringProperty("LocalizedText", &C::LocalizedText, 0, nullptr, "Text id");
}

// ParamName and Level together are the key BuildDayLogParamText searches by. The main text can
// open the line; the appending text can only follow as its second part, told of another parameter.
RTTI_IMPLEMENT_RECORD(OstrakDiaryDwellerParamLevelConfig, "Day-log texts of a parameter at a level")

void OstrakDiaryDwellerParamLevelConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryDwellerParamLevelConfig C;
    m->AddNameStringProperty("ParamName", &C::ParamName, 0, nullptr, "Parameter name");
    m->AddMemberProperty<RTTIPropertyUnsigned>("Level", &C::Level, 0, nullptr, "Parameter level");
    m->AddNameStringProperty("MainLocalizedText", &C::MainLocalizedText, 0, nullptr, "Text id of the line's start");
    m->AddNameStringProperty("AppendingLocalizedText", &C::AppendingLocalizedText, 0, nullptr,
                             "Text id appended after a space");
    m->AddBoolProperty("Persistent", &C::Persistent, 0, nullptr, "Also on days the level did not rise");
}

RTTIPropertyManager* OstrakDiaryConfig::GetPropertyManager() const { return BuildPropertyManager(); }
// The outer parentheses around the factory registration keep its commas from splitting it into
// several macro arguments.
RTTI_IMPLEMENT_BUILDER(OstrakDiaryConfig, (void)0, "RTTIPropertiesBase", "Ostrak Day/End Log Config",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakDiaryConfig>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakDiaryConfig>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakDiaryConfig>))

void OstrakDiaryConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDiaryConfig C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names;
    typedef RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDiaryDwellerCriticalStateConfigHelper> LevelTexts;
    m->SetClassVersion(3);
    // The 10 equals the number of properties registered from here to the next group, and the 12 of
    // the end-log group matches its own properties in the same way.
    m->AddGroupProperty("Day Log Config", 10, 0, "");
    m->AddNameStringProperty("DayLogFirstDayTitle", &C::DayLogFirstDayTitle, 0, nullptr, "Day title on day 1");
    m->AddNameStringProperty("DayLogCalmNightDescription", &C::DayLogCalmNightDescription, 0, nullptr,
                             "Entry of a day without shelter events");
    m->AddNameStringProperty("DayLogLateScavengerTitle", &C::DayLogLateScavengerTitle, 0, nullptr, nullptr);
    // Applies to the property registered just before it, so it must stay directly behind that
    // line; a property inserted between them would take the version instead.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("DayLogMemoryHoleTitle", &C::DayLogMemoryHoleTitle, 0, nullptr,
                             "Day title on a memory-hole day");
    m->SetLastPropertyVersion(3);
    m->AddMemberProperty<Names>("DayLogTitles", &C::DayLogTitles, 0, nullptr, "Day titles by the day's severity");
    m->AddMemberProperty<Names>("SignificantParamNames", &C::SignificantParamNames, 0, nullptr,
                                "Parameters the dweller's line tells of");
    // The registered name includes "(inclusive)" and so differs from the field's. It describes the
    // >= test in BuildDayLogParamText: with a value of 3, three parameters at the top level are
    // enough.
    m->AddMemberProperty<RTTIPropertyUnsigned>("MinUniqueParamsForCriticalState (inclusive)",
                                               &C::MinUniqueParamsForCriticalState, 0, nullptr,
                                               "Parameters at the top level for the critical state");
    m->AddMemberProperty<LevelTexts>("CriticalStateSpecialTexts", &C::CriticalStateSpecialTexts, 0, nullptr,
                                     "Critical-state text per level");
    m->AddMemberProperty<LevelTexts>("ParamsLevelClearedTexts", &C::ParamsLevelClearedTexts, 0, nullptr,
                                     "Text per level for a worst level that went down");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDiaryDwellerParamLevelConfig>>(
        "DwellerParamLevels", &C::DwellerParamLevels, 0, nullptr, "Main and appending texts");
    m->AddGroupProperty("End Log Config", 12, 0, "");
    m->AddFloatProperty("EndLogVelocity", &C::EndLogVelocity, 0, nullptr, "Scroll speed of the end log");
    m->AddMemberProperty<RTTIPropertyUnsigned>("EndLogMinEntries", &C::EndLogMinEntries, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyUnsigned>("EndLogMaxEntries", &C::EndLogMaxEntries, 0, nullptr, nullptr);
    m->AddFloatProperty("EndLogEntriesFactorExp", &C::EndLogEntriesFactorExp, 0, nullptr, "Exponent of the days");
    m->AddFloatProperty("EndLogEntriesFactorMul", &C::EndLogEntriesFactorMul, 0, nullptr, nullptr);
    m->AddFloatProperty("EndLogEntriesFactorAdd", &C::EndLogEntriesFactorAdd, 0, nullptr, nullptr);
    m->AddFloatProperty("MinPositiveEntriesPercentage", &C::MinPositiveEntriesPercentage, 0, nullptr, nullptr);
    m->AddFloatProperty("MaxPositiveEntriesPercentage", &C::MaxPositiveEntriesPercentage, 0, nullptr, nullptr);
    m->AddFloatProperty("PositiveEntriesCountWeight", &C::PositiveEntriesCountWeight, 0, nullptr, nullptr);
    m->AddFloatProperty("PositiveEventsSpan", &C::PositiveEventsSpan, 0, nullptr, nullptr);
    m->AddFloatProperty("NegativeEventsSpan", &C::NegativeEventsSpan, 0, nullptr, nullptr);
    m->AddFloatProperty("EndLogDaysToChildEventsRatio", &C::EndLogDaysToChildEventsRatio, 0, nullptr,
                        "Child and protector events per day");
    m->SetLastPropertyVersion(2);
}

OstrakDiaryConfig gOstrakDiaryConfig;

// Empties only the day-log texts and tables. MinUniqueParamsForCriticalState and the end-log
// numbers keep their values.
void OstrakDiaryConfig::Clear()
{
    DayLogFirstDayTitle = NameString();
    DayLogCalmNightDescription = NameString();
    DayLogLateScavengerTitle = NameString();
    DayLogMemoryHoleTitle = NameString();
    DayLogTitles.Reset();
    SignificantParamNames.Reset();
    CriticalStateSpecialTexts.Reset();
    ParamsLevelClearedTexts.Reset();
    DwellerParamLevels.Reset();
}

// An empty id leaves out untouched, whereas any other id ends it with a terminator, even when no
// text is found. Callers rely on this: a size of 0 means that no text was configured.
void OstrakDiaryConfig::FormatCharacterText(const OstrakItemEntity& dweller, const NameString& id,
                                            DynArray<char16_t>& out)
{
    if (id.IsEmpty())
        return;
    OstrakPersonalInfo info;
    // The event takes a pointer to the local info, which is read right afterwards for the name and
    // the gender. The const_cast is needed because the dweller arrives as const.
    const_cast<OstrakItemEntity&>(dweller).GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    DynArray<char16_t> name;
    info.GetDisplayName(name);
    StringReplacementContainer replacements;
    replacements.AddWideText(NameString("CharacterName"), name.IsEmpty() ? u"" : name.GetData());
    const int gender = info.IsMale ? 0 : 1;
    const char16_t* text = gStringManager ? gStringManager->GetStringForLanguage(id.GetText(), gender, gender,
                                                                                 LANGUAGE_CURRENT, nullptr, true, true)
                                          : nullptr;
    if (text)
        SimpleStringHelpers::SubstituteParams(out, text, replacements.GetEntries());
    out.Add(0);
}

// Adding 0.5 before floor rounds the budget to the nearest whole number, while the child quota is
// rounded up. With exponent 1, factor 2, addend 5 and a ratio of 0.25, day 10 gives a budget of 25
// and a quota of 3 (from 2.5). The minimum is applied first and the maximum last, so the maximum
// wins if the two contradict each other.
void OstrakDiaryConfig::GetEndLogSize(int32_t lastDay, int32_t& budget, int32_t& childQuota) const
{
    int32_t n = int32_t(std::floor(std::pow(float(lastDay), EndLogEntriesFactorExp) * EndLogEntriesFactorMul +
                                   EndLogEntriesFactorAdd + 0.5f));
    if (n < int32_t(EndLogMinEntries))
        n = int32_t(EndLogMinEntries);
    budget = int32_t(EndLogMaxEntries) < n ? int32_t(EndLogMaxEntries) : n;
    childQuota = int32_t(std::ceil(float(lastDay) * EndLogDaysToChildEventsRatio));
}

namespace
{
struct ParamLevel
{
    NameString Name;
    int32_t Level = 0;
    // Differs from Level only if the parameter changed today; BuildDayLogParamText levels out
    // older changes.
    int32_t Previous = 0;
};

// A formatted piece without the terminator FormatCharacterText ends it with.
void AppendPiece(DynArray<char16_t>& out, const DynArray<char16_t>& piece)
{
    for (int i = 0; i < piece.Size() && piece[i] != 0; ++i)
        out.Add(piece[i]);
}

// Only a level that rose today speaks, unless the text is persistent.
bool Qualifies(const OstrakDiaryDwellerParamLevelConfig& text, const ParamLevel& p)
{
    return text.Persistent || p.Level > p.Previous;
}
}  // namespace

// Tries three forms in order, and the first match ends the search: the critical-state text, the
// text for a worst level that went down, then a main text with an optional appending one. If
// nothing applies, out stays empty without even a terminator.
void OstrakDiaryConfig::BuildDayLogParamText(const OstrakItemEntity& dweller, DynArray<char16_t>& out) const
{
    out.Reset();
    const int today = int(gOstrakGlobalState.CurrentDay);
    GameConsole::PrintWarning(0, "[DAY LOG] [%d]", today);

    DynArray<ParamLevel> params;
    for (const NameString& name : SignificantParamNames)
    {
        ParamLevel p;
        p.Name = name;
        int32_t changeDay = 0;
        // A parameter the dweller does not have stays at level 0 with no change, so it can neither
        // raise the top level nor count as risen.
        if (dweller.IsParameterSet(name))
            dweller.GetParameterValue(name, &p.Level, &p.Previous, nullptr, &changeDay);
        // A change from an earlier day is no longer news. A level that went from 1 to 3 on day 4
        // is seen on day 5 as 3 and 3, so it counts neither as a rise nor towards previousTop as a
        // fall.
        if (changeDay < today)
            p.Previous = p.Level;
        GameConsole::PrintWarning(0, "[DAY LOG] Param [%s] day [%d] prevlvl [%d]", name.GetTextSafe(), changeDay,
                                  p.Previous);
        GameConsole::PrintWarning(0, "[DAY LOG] Param [%s] day [%d] lvl [%d]", name.GetTextSafe(), changeDay,
                                  p.Level);
        params.Add(p);
    }

    int32_t top = 0;
    int32_t previousTop = 0;
    for (const ParamLevel& p : params)
    {
        top = p.Level > top ? p.Level : top;
        previousTop = p.Previous > previousTop ? p.Previous : previousTop;
    }
    uint32_t atTop = 0;
    // At top level 0 nothing is counted; otherwise every parameter without trouble would count
    // towards the critical state.
    if (top >= 1)
        for (const ParamLevel& p : params)
            atTop += p.Level == top ? 1u : 0u;

    // Levels 2, 2 and 1 with a minimum of 2 give top 2 and atTop 2, so the critical text for level
    // 2 is used. Without a text for that level, the search goes on below.
    if (atTop >= MinUniqueParamsForCriticalState)
        for (const OstrakDiaryDwellerCriticalStateConfigHelper& text : CriticalStateSpecialTexts)
            if (int64_t(text.Level) == top)
                return FormatCharacterText(dweller, text.LocalizedText, out);
    // Compares the worst levels overall, not parameter by parameter. If one parameter fell from 3
    // to 1 today and another stays at 2, previousTop is 3 and top is 2, so the text for level 3 is
    // used.
    if (previousTop > top)
        for (const OstrakDiaryDwellerCriticalStateConfigHelper& text : ParamsLevelClearedTexts)
            if (int64_t(text.Level) == previousTop)
                return FormatCharacterText(dweller, text.LocalizedText, out);

    DynArray<char16_t> main;
    // Parameters are tried in the order of SignificantParamNames, which therefore decides between
    // several at the top level. One whose text is missing or does not qualify gives way to the
    // next.
    for (int i = 0; i < params.Size() && DwellerParamLevels.Size() > 0; ++i)
    {
        const ParamLevel& p = params[i];
        if (p.Level != top)
            continue;
        const OstrakDiaryDwellerParamLevelConfig* found = nullptr;
        for (const OstrakDiaryDwellerParamLevelConfig& text : DwellerParamLevels)
            if (text.ParamName == p.Name && int64_t(text.Level) == p.Level)
            {
                found = &text;
                break;
            }
        if (!found || !Qualifies(*found, p))
            continue;
        FormatCharacterText(dweller, found->MainLocalizedText, main);
        // The appending text must tell of another parameter.
        params.Remove(i);
        // Leaving the loop here matters: p refers to an element of params, which Remove has just
        // changed.
        break;
    }

    DynArray<char16_t> appending;
    // Goes from the worst level down to 1 and stops at the first non-empty text. Suppose top is 3,
    // one parameter at 3 has not risen and its text is not persistent, and another rose today from
    // 1 to 2: the first is skipped and the second supplies the text at level 2.
    for (int32_t level = top; level >= 1 && appending.Size() == 0; --level)
        for (const ParamLevel& p : params)
        {
            if (p.Level != level)
                continue;
            const OstrakDiaryDwellerParamLevelConfig* found = nullptr;
            // Without a break, the last of several texts for the same parameter and level is taken
            // here, while the main search above takes the first.
            for (const OstrakDiaryDwellerParamLevelConfig& text : DwellerParamLevels)
                if (text.ParamName == p.Name && int64_t(text.Level) == level)
                    found = &text;
            if (!found || !Qualifies(*found, p))
                continue;
            FormatCharacterText(dweller, found->AppendingLocalizedText, appending);
            if (appending.Size() > 0)
                break;
        }

    // The pieces are joined without their own terminators, since one in the middle would end the
    // line before the appending text; a single terminator is added at the end.
    AppendPiece(out, main);
    if (appending.Size() > 0)
    {
        out.Add(u' ');
        AppendPiece(out, appending);
    }
    if (out.Size() > 0)
        out.Add(0);
}
