#pragma once

#include <QString>

#include <cstddef>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

// Every setting the program keeps, declared once: its name in the store
// (kept exactly, so that existing settings files go on working), its kind,
// its default and what it accepts. Read and write them through
// SettingsStore::Get / Set, which apply the checks declared here; nothing
// else in the program names a stored key.
namespace settings {

// What a stored number outside its range reads as.
enum class OutOfRange {
    Default,  // the default, as if nothing were stored
    Clamp,    // the nearest end of the range
};

// One setting of kind T: bool, int, double or QString. Text that is not a
// value of its kind (a hand-edited "maybe" for a Boolean, "12px" for a
// number) always reads as the default.
template <typename T>
struct Setting;

// Stored as "True" or "False"; read in any letter case, or as a number
// (0 false, anything else true).
template <>
struct Setting<bool> {
    const char* name;
    bool defaultValue;
};

// Stored as decimal text ("300", "-12").
template <>
struct Setting<int> {
    const char* name;
    int defaultValue;
    int low;
    int high;
    OutOfRange outOfRange = OutOfRange::Default;
    // When not empty, the only values accepted; any other reads as the
    // default whatever `outOfRange` says.
    std::span<const int> choices = {};
};

// Stored as QString::number's text ("1.5", "-0.25", "100").
template <>
struct Setting<double> {
    const char* name;
    double defaultValue;
    double low;
    double high;
    OutOfRange outOfRange = OutOfRange::Default;
};

// Free text, stored as it is.
template <>
struct Setting<QString> {
    const char* name;
    const char* defaultValue = "";  // UTF-8
    // When set, the default is this function's result, looked up each time
    // it is needed (a folder of the user's desktop), and `defaultValue` is
    // not used.
    QString (*computedDefault)() = nullptr;
};

// One of a few words. Read without regard to letter case or surrounding
// spaces, and returned in the spelling given here; any other word reads as
// the first one, the default.
struct Choice {
    const char* name;
    std::span<const char* const> values;
};

// The table.
//
// Out of range: numbers the user sets by hand-held controls (the print
// calibration, the window's size and place) read as their default, since a
// wild value there is not one the user chose; the first card position is
// clamped, as its spin box would.
//
// Stored names come from the window's controls ("Option1", "Text1") and
// stay as they are: renaming one would lose every user's value.

// "Save results to this folder:" is selected.
inline constexpr Setting<bool> kSaveToFolder{.name = "Option1", .defaultValue = true};
// "Save results in folder of original file" is selected.
inline constexpr Setting<bool> kSaveBesideSource{.name = "Option2", .defaultValue = false};
// The output folder; the desktop folder (with a trailing slash) by default.
QString DesktopFolderDefault();
inline constexpr Setting<QString> kOutputFolder{.name = "Text1", .computedDefault = &DesktopFolderDefault};
// The last folder chosen with the folder browser.
inline constexpr Setting<QString> kLastBrowsedFolder{.name = "LastFolderDot"};
// The scrambled list of the sample files (settings/SampleFiles.h).
inline constexpr Setting<QString> kSnapshot{.name = "Snapshot"};
// "Name files after:": the source file or the contact's name.
inline constexpr const char* kNameFilesAfterValues[] = {"file", "contact"};
inline constexpr Choice kNameFilesAfter{.name = "NameFilesAfter", .values = kNameFilesAfterValues};

// The output choices. The format's words are output::FormatNames(), BMP first.
inline constexpr const char* kOutputFormatValues[] = {"bmp", "png", "pdf"};
inline constexpr Choice kOutputFormat{.name = "OutputFormat", .values = kOutputFormatValues};
// The resolutions offered for pictures.
inline constexpr int kOfferedDpis[] = {96, 150, 300, 600};
inline constexpr Setting<int> kOutputDpi{
    .name = "OutputDpi", .defaultValue = 96, .low = 96, .high = 600, .choices = kOfferedDpis};
// A stock's name ("letter-10", "avery-8371"); empty for the six-card sheet.
// Which names exist depends on the installed stocks, so the reader checks
// the name (a name no stock has gives the six-card sheet).
inline constexpr Setting<QString> kCardStock{.name = "CardStock"};
// A design's name ("classic", a user's design); empty for the built-in
// classic card. Checked by the reader against the designs found.
inline constexpr Setting<QString> kCardDesign{.name = "CardDesign"};

// The page options (the "Pages" menu).
inline constexpr Setting<bool> kMixedFill{.name = "MixedFill", .defaultValue = false};  // contacts side by side
inline constexpr Setting<bool> kCropMarks{.name = "CropMarks", .defaultValue = false};
inline constexpr Setting<bool> kCutOutline{.name = "CutOutline", .defaultValue = false};
inline constexpr Setting<bool> kQrBacks{.name = "QrBacks", .defaultValue = false};
inline constexpr Setting<bool> kFrontQr{.name = "FrontQr", .defaultValue = false};
// The design's own back on the back pages, where the design has one.
inline constexpr Setting<bool> kDesignBacks{.name = "DesignBacks", .defaultValue = false};
// Back pages for a duplex printer that turns the paper over its short edge.
inline constexpr Setting<bool> kFlipShortEdge{.name = "FlipShortEdge", .defaultValue = false};
// The card the first page starts at, from 1. The chosen stock's card count
// bounds it further where the stock is known.
inline constexpr Setting<int> kStartPosition{
    .name = "StartPosition", .defaultValue = 1, .low = 1, .high = 9999, .outOfRange = OutOfRange::Clamp};

// The print calibration (batch/PrintCalibration.h): offsets in millimetres
// either way, the scale in percent. These ranges are also what the
// calibration dialog and quorlin-cli's --offset and --scale accept.
inline constexpr double kMaxPrintOffsetMm = 50;
inline constexpr Setting<double> kPrintOffsetX{
    .name = "PrintOffsetX", .defaultValue = 0, .low = -kMaxPrintOffsetMm, .high = kMaxPrintOffsetMm};
inline constexpr Setting<double> kPrintOffsetY{
    .name = "PrintOffsetY", .defaultValue = 0, .low = -kMaxPrintOffsetMm, .high = kMaxPrintOffsetMm};
inline constexpr Setting<double> kPrintScale{.name = "PrintScale", .defaultValue = 100, .low = 50, .high = 200};

// The main window's place and size in pixels, as it was last closed. No
// default applies: the window keeps its own until one is stored
// (SettingsStore::Stored). The range is what a desktop's coordinates can be.
inline constexpr int kMaxWindowCoordinate = 32767;
inline constexpr Setting<int> kWindowLeft{
    .name = "WindowLeft", .defaultValue = 0, .low = -kMaxWindowCoordinate, .high = kMaxWindowCoordinate};
inline constexpr Setting<int> kWindowTop{
    .name = "WindowTop", .defaultValue = 0, .low = -kMaxWindowCoordinate, .high = kMaxWindowCoordinate};
inline constexpr Setting<int> kWindowWidth{
    .name = "WindowWidth", .defaultValue = 0, .low = 0, .high = kMaxWindowCoordinate};
inline constexpr Setting<int> kWindowHeight{
    .name = "WindowHeight", .defaultValue = 0, .low = 0, .high = kMaxWindowCoordinate};

// Every setting above, for checks over the whole table.
using AnySetting = std::variant<const Setting<bool>*, const Setting<int>*, const Setting<double>*,
                                const Setting<QString>*, const Choice*>;
inline constexpr AnySetting kAllSettings[] = {
    &kSaveToFolder, &kSaveBesideSource, &kOutputFolder, &kLastBrowsedFolder, &kSnapshot, &kNameFilesAfter,
    &kOutputFormat, &kOutputDpi,        &kCardStock,    &kCardDesign,        &kMixedFill, &kCropMarks,
    &kCutOutline,   &kQrBacks,          &kFrontQr,      &kStartPosition,     &kPrintOffsetX, &kPrintOffsetY,
    &kPrintScale,   &kWindowLeft,       &kWindowTop,    &kWindowWidth,       &kWindowHeight,
    &kDesignBacks,  &kFlipShortEdge,
};

// The setting's name in the store.
constexpr const char* StoredName(const AnySetting& setting)
{
    return std::visit([](const auto* s) { return s->name; }, setting);
}

// No two settings may share a stored name: one would overwrite the other.
constexpr bool StoredNamesAreUnique()
{
    for (std::size_t i = 0; i < std::size(kAllSettings); ++i) {
        for (std::size_t j = i + 1; j < std::size(kAllSettings); ++j) {
            if (std::string_view(StoredName(kAllSettings[i])) == StoredName(kAllSettings[j]))
                return false;
        }
    }
    return true;
}
static_assert(StoredNamesAreUnique(), "two settings share a stored name");

// The defaults, as Get returns them when nothing usable is stored.
constexpr bool DefaultOf(const Setting<bool>& setting) { return setting.defaultValue; }
constexpr int DefaultOf(const Setting<int>& setting) { return setting.defaultValue; }
constexpr double DefaultOf(const Setting<double>& setting) { return setting.defaultValue; }
QString DefaultOf(const Setting<QString>& setting);
QString DefaultOf(const Choice& setting);

// The value `text` stands for under the setting's rules (range, choices,
// clamping); nothing when it reads as the default. These are what
// SettingsStore::Stored applies to the stored text.
std::optional<bool> ParseValue(const Setting<bool>& setting, const QString& text);
std::optional<int> ParseValue(const Setting<int>& setting, const QString& text);
std::optional<double> ParseValue(const Setting<double>& setting, const QString& text);
std::optional<QString> ParseValue(const Choice& setting, const QString& text);

// Text form of a Boolean: "True" or "False".
QString BoolText(bool value);
// Reads a Boolean's text form: "True"/"False" in any letter case, or a
// number (0 is false, any other number true). Anything else gives
// `fallback`, so a value edited by hand cannot break start-up.
bool ParseBool(const QString& text, bool fallback);

// The text a value is stored as.
QString ValueText(bool value);
QString ValueText(int value);
QString ValueText(double value);

}  // namespace settings
