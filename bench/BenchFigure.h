#pragma once

// One line per measured figure, read by bench/run.sh into its table:
//   FIGURE<TAB>figure<TAB>goal<TAB>measured<TAB>peer<TAB>ratio
// The human-readable report of each benchmark stays as it is; these lines come beside it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Figure
{
    std::string name;
    std::string goal;      // e.g. "<= 1.5x peer", "<= 2 s"; "-" when none is set
    double measured = -1;  // negative: the measurement failed
    std::string unit = "s"; // empty: a count
    std::string peer = {}; // the peer's name; empty when the figure has none
    double peerMeasured = -1;
};

inline std::string formatValue(double value, const std::string &unit)
{
    if (value < 0)
        return "FAILED";
    char text[64];
    if (unit.empty()) // a count
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, value >= 100 ? "%.0f %s" : value >= 1 ? "%.2f %s" : "%.3f %s", value,
                      unit.c_str());
    return text;
}

// The median; -1 when there is no value or one of them failed (is negative).
inline double median(std::vector<double> values)
{
    if (values.empty() || std::any_of(values.begin(), values.end(), [](double v) { return v < 0; }))
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline void printFigure(const Figure &f)
{
    const std::string peer = f.peer.empty() ? std::string("-") : f.peer + " " + formatValue(f.peerMeasured, f.unit);
    std::string ratio = "-";
    if (!f.peer.empty() && f.measured >= 0 && f.peerMeasured > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2fx", f.measured / f.peerMeasured);
        ratio = text;
    }
    std::printf("FIGURE\t%s\t%s\t%s\t%s\t%s\n", f.name.c_str(), f.goal.empty() ? "-" : f.goal.c_str(),
                formatValue(f.measured, f.unit).c_str(), peer.c_str(), ratio.c_str());
    std::fflush(stdout);
}

} // namespace bench
