/*
 * Draws a per-model firmware bar chart as SVG text. ModelFirmwareOf counts the devices on each
 * version and sorts the versions newest first with the unreported one last; Newest and Outdated
 * rely on that order. FirmwareChartSvg sizes the label column from the widest shown version and
 * emits one BarRow per version, each bar scaled against the version with the most devices.
 */
#include "cli/FirmwareChart.h"

#include "app/DeviceText.h"
#include "app/HtmlText.h"
#include "cli/NaturalVersionOrder.h"

#include <algorithm>
#include <map>

namespace quillon::cli {
namespace {

// The chart's geometry in SVG user units; the page scales the whole chart to its width. The
// label column grows with the longest version text, up to a limit; the bars take the rest.
constexpr int kWidth = 700;
// Each row is 18 units tall: its bar is 12 high starting 3 below the row's top, and its text
// baseline sits 13 below the top.
constexpr int kRowHeight = 18;
constexpr int kCountWidth = 150; // "12 devices · outdated" after the longest bar
constexpr int kGap = 8;
constexpr int kMinLabelWidth = 120;
constexpr int kMaxLabelWidth = 380;
constexpr double kCharWidth = 6.6; // a wide estimate of an 11-unit sans-serif character

// With the default label width of 120, bars start at 128 and may be up to 700 - 128 - 150 = 422
// wide.
struct Layout
{
    int labelWidth = kMinLabelWidth;
    int BarLeft() const { return labelWidth + kGap; }
    int BarWidth() const { return kWidth - BarLeft() - kCountWidth; }
};

std::string ShownVersion(const std::string& version)
{
    return version.empty() ? "not reported" : version;
}

double EstimatedWidth(const std::string& text)
{
    // Counts UTF-16 units, so "1.2.3" is estimated at 5 × 6.6 = 33.0 units.
    return static_cast<double>(Utf16Length(text)) * kCharWidth;
}

Layout LayoutOf(const ModelFirmware& firmware)
{
    double widest = 0;
    for (const VersionCount& count : firmware.versions)
        widest = std::max(widest, EstimatedWidth(ShownVersion(count.version)));
    // A 30-unit version estimates 198, giving 199; anything under 120 keeps 120, and very long
    // versions stop at 380.
    return {std::clamp(static_cast<int>(widest) + 1, kMinLabelWidth, kMaxLabelWidth)};
}

const char* const kNewestColour = "#3b6ea5";
const char* const kOutdatedColour = "#e08a00";
const char* const kUnknownColour = "#9e9e9e";

// Rounds to one decimal, e.g. 210.999 becomes "211.0".
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// A version label that would not fit its column is drawn narrower instead of being cut.
std::string LabelText(const std::string& version, const Layout& layout, int y)
{
    const std::string shown = ShownVersion(version);
    std::string attributes =
        "x=\"" + std::to_string(layout.labelWidth) + "\" y=\"" + std::to_string(y) + "\" text-anchor=\"end\"";
    // textLength with spacingAndGlyphs squeezes an over-long label into the column width.
    if (EstimatedWidth(shown) > layout.labelWidth)
        attributes +=
            " textLength=\"" + std::to_string(layout.labelWidth) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    return "<text " + attributes + ">" + HtmlText(shown) + "</text>";
}

std::string CountText(const VersionCount& count, const ModelFirmware& firmware)
{
    std::string text = std::to_string(count.devices) + (count.devices == 1 ? " device" : " devices");
    if (count.version.empty())
        return text;
    // A middle dot separates the count from the mark; an unreported version gets no newest or
    // outdated mark.
    return text + (count.version == firmware.Newest() ? " \u00b7 newest" : " \u00b7 outdated");
}

std::string BarRow(const VersionCount& count, const ModelFirmware& firmware, const Layout& layout,
                   int mostDevices, int top)
{
    // Unreported versions are grey, the newest blue, and every other version orange.
    const char* colour = count.version.empty()                ? kUnknownColour
                         : count.version == firmware.Newest() ? kNewestColour
                                                              : kOutdatedColour;
    // Example: with bar width 422 and at most 6 devices, a version on 3 devices gets 211; the
    // minimum of 2 keeps a bar visible.
    const double width = std::max(2.0, static_cast<double>(layout.BarWidth()) * count.devices / mostDevices);
    const int baseline = top + 13;
    // Bold only for versions that compare older than the newest; the newest and the unreported
    // version are never bold.
    const char* weight = firmware.Outdated(count.version) ? " font-weight=\"bold\"" : "";
    return LabelText(count.version, layout, baseline) + "<rect x=\"" + std::to_string(layout.BarLeft()) +
           "\" y=\"" + std::to_string(top + 3) + "\" width=\"" + Number(width) + "\" height=\"12\" fill=\"" +
           colour + "\"/>" + "<text x=\"" + Number(layout.BarLeft() + width + 6) + "\" y=\"" +
           std::to_string(baseline) + "\"" + weight + ">" + HtmlText(CountText(count, firmware)) + "</text>";
}

} // namespace

const std::string& ModelFirmware::Newest() const
{
    // A static empty string keeps the returned reference valid when there are no versions.
    static const std::string none;
    return versions.empty() ? none : versions.front().version;
}

bool ModelFirmware::Outdated(const std::string& version) const
{
    // An empty version is never outdated.
    return !version.empty() && CompareVersionsNaturally(version, Newest()) < 0;
}

ModelFirmware ModelFirmwareOf(const std::string& model, const std::vector<std::string>& deviceVersions)
{
    // Versions are grouped by exact text, so "1.0" and "1.00" are counted apart.
    std::map<std::string, int> counts;
    for (const std::string& version : deviceVersions)
        ++counts[version];
    ModelFirmware firmware{model, {}};
    for (const auto& [version, devices] : counts)
        firmware.versions.push_back({version, devices});
    std::sort(firmware.versions.begin(), firmware.versions.end(),
              [](const VersionCount& a, const VersionCount& b) {
                  // Sorts an empty version after any reported one.
                  if (a.version.empty() != b.version.empty())
                      return b.version.empty();
                  // Greater-than gives descending order: the newest version comes first.
                  return CompareVersionsNaturally(a.version, b.version) > 0;
              });
    return firmware;
}

std::string FirmwareChartSvg(const ModelFirmware& firmware)
{
    // Starting at 1 keeps the divisor in BarRow at least 1.
    int mostDevices = 1;
    for (const VersionCount& count : firmware.versions)
        mostDevices = std::max(mostDevices, count.devices);
    // 3 units above the first row and 3 below the last: 4 versions give 6 + 72 = 78.
    const int height = 6 + kRowHeight * static_cast<int>(firmware.versions.size());
    const std::string title = "Firmware versions of " + firmware.model;
    std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
                      std::to_string(height) + "\" role=\"img\" aria-label=\"" + HtmlText(title) +
                      "\" font-size=\"11\" fill=\"#1d1d1d\"><title>" + HtmlText(title) + "</title>";
    const Layout layout = LayoutOf(firmware);
    int top = 3;
    for (const VersionCount& count : firmware.versions) {
        svg += BarRow(count, firmware, layout, mostDevices, top);
        top += kRowHeight;
    }
    return svg + "</svg>";
}

} // namespace quillon::cli
