/*
 * Renders a trace as one picture: a legend strip, then two square panels seen from above (the
 * whole area, and a close view of the stands and static parked aircraft), and under them the live
 * aircraft's altitudes over time. Each panel draws its layers in a fixed order and names the live
 * aircraft through lf_drawLabels, which passes rounds of wishes to placeLabels together with the
 * boxes already taken. As a result, labels keep off titles, off each other and off the last-seen
 * dots. A live aircraft has the same colour in every panel because lf_liveColours numbers live
 * objects in trace order and traceColour serves them from one table that is built once.
 */
#include "plot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/win/gdi/font.h"

namespace ovr::traceplot
{

namespace
{

using ovr::win::Image;

// A degree of latitude counts as this many metres everywhere; a degree of longitude is shrunk by
// the cosine of the centre's latitude in View and lf_viewOf, a flat approximation around the
// view's centre.
constexpr double kMetresPerDegreeLat = 111'320.0;
constexpr double kPi = 3.14159265358979323846;

// Half-open: a rect covers x to x + w - 1 and y to y + h - 1.
struct Rect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Drawing only inside both the clip and the image lets every shape below overrun a panel's or the
// picture's edge without a check of its own.
void lf_set(Image& img, const Rect& clip, int x, int y, std::uint32_t colour)
{
    if (clip.contains(x, y) && x >= 0 && y >= 0 && x < img.width && y < img.height)
        img.at(x, y) = colour;
}

// A filled square of side 2r + 1: r = 0 sets one pixel, r = 1 sets 3 by 3.
void lf_dot(Image& img, const Rect& clip, int x, int y, int r, std::uint32_t colour)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            lf_set(img, clip, x + dx, y + dy, colour);
}

// Keeps the pixels whose squared distance lies in ((r-1)², r²], a ring about one pixel thick: for
// r = 6, from above 25 up to 36.
void lf_ring(Image& img, const Rect& clip, int x, int y, int r, std::uint32_t colour)
{
    for (int dy = -r; dy <= r; ++dy)
    {
        for (int dx = -r; dx <= r; ++dx)
        {
            const int d2 = dx * dx + dy * dy;
            if (d2 <= r * r && d2 > (r - 1) * (r - 1))
                lf_set(img, clip, x + dx, y + dy, colour);
        }
    }
}

// Each stroke is 2r + 1 long and two pixels thick (t = 0 and 1): a plus, or an X when diagonal.
void lf_cross(Image& img, const Rect& clip, int x, int y, int r, std::uint32_t colour, bool diagonal)
{
    for (int d = -r; d <= r; ++d)
    {
        for (int t = 0; t <= 1; ++t)
        {
            if (diagonal)
            {
                lf_set(img, clip, x + d, y + d + t, colour);
                lf_set(img, clip, x + d, y - d + t, colour);
            }
            else
            {
                lf_set(img, clip, x + d, y + t, colour);
                lf_set(img, clip, x + t, y + d, colour);
            }
        }
    }
}

// Returns the pen position after the text.
int lf_text(Image& img, const Rect& clip, int x, int baseline, std::string_view text, std::uint32_t colour)
{
    ovr::win::Font& font = ovr::win::Font::instance();
    for (const char c : text)
    {
        // Going through unsigned char gives bytes above 127 the codes 128 to 255 instead of
        // negative values.
        const char32_t ch = static_cast<unsigned char>(c);
        font.forEachPixel(ch, x, baseline, [&](int px, int py) { lf_set(img, clip, px, py, colour); });
        x += font.advance(ch);
    }
    return x;
}

int lf_text(Image& img, int x, int baseline, std::string_view text, std::uint32_t colour)
{
    return lf_text(img, Rect{0, 0, img.width, img.height}, x, baseline, text, colour);
}

// Sums the same advances by which lf_text moves its pen, so a label box is exactly as wide as the
// text drawn in it.
int lf_textWidth(std::string_view text)
{
    ovr::win::Font& font = ovr::win::Font::instance();
    int width = 0;
    for (const char c : text)
        width += font.advance(static_cast<unsigned char>(c));
    return width;
}

// A label's text with a white rim, readable over the tracks it crosses; x
// and baseline as lf_text.
void lf_rimmedText(Image& img, const Rect& clip, int x, int baseline, std::string_view text, std::uint32_t colour)
{
    ovr::win::Font& font = ovr::win::Font::instance();
    int pen = x;
    for (const char c : text)
    {
        const char32_t ch = static_cast<unsigned char>(c);
        // Every glyph pixel first paints its 3-by-3 neighbourhood white, and the text goes on top
        // in its colour. The rim is therefore one pixel wide, which is why label boxes are two
        // pixels larger than the text.
        font.forEachPixel(ch, pen, baseline,
                          [&](int px, int py)
                          {
                              for (int dy = -1; dy <= 1; ++dy)
                                  for (int dx = -1; dx <= 1; ++dx)
                                      lf_set(img, clip, px + dx, py + dy, 0xFFFFFF);
                          });
        pen += font.advance(ch);
    }
    lf_text(img, clip, x, baseline, text, colour);
}

// Integer line stepping for every direction: err weighs the x and y steps (dy is kept negative),
// and both end points are set.
void lf_line(Image& img, const Rect& clip, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;)
    {
        lf_set(img, clip, x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            return;
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

// A touchdown: a diamond in the aircraft's colour with a black edge.
constexpr int kTouchdownRadius = 5;

// Keeps the pixels within Manhattan distance r; those at exactly r form the black edge.
void lf_diamond(Image& img, const Rect& clip, int x, int y, int r, std::uint32_t colour)
{
    for (int dy = -r; dy <= r; ++dy)
    {
        for (int dx = -r; dx <= r; ++dx)
        {
            const int d = std::abs(dx) + std::abs(dy);
            if (d <= r)
                lf_set(img, clip, x + dx, y + dy, d == r ? 0x000000 : colour);
        }
    }
}

// The labels of one panel: each live aircraft's callsign near a point of
// its track, in its colour, with a thin line to the point when the label
// had to move away from it.
struct Label
{
    // The points it may name, in the order tried: where it was last seen
    // first, then others of its track when no place is left around that.
    std::vector<std::pair<int, int>> points;
    std::string text;
    std::uint32_t colour = 0;
};

// The label's box holds the text and its one-pixel rim.
void lf_drawLabels(Image& img, const Rect& clip, const std::vector<Label>& labels, std::vector<LabelBox> taken)
{
    // Works in rounds: round k offers each still unplaced label its k-th point, and boxes placed
    // in a round join taken so later rounds avoid them. The loop ends once no label has a point
    // left for the round. A label never placed is not drawn. The bounds sit one pixel inside the
    // clip so no label covers the frame.
    const ovr::win::Font& font = ovr::win::Font::instance();
    const LabelBox bounds{clip.x + 1, clip.y + 1, clip.w - 2, clip.h - 2};
    // Each label's box and the point it names.
    std::vector<std::optional<std::pair<LabelBox, std::pair<int, int>>>> placed(labels.size());
    for (std::size_t round = 0;; ++round)
    {
        std::vector<std::size_t> which;
        std::vector<LabelWish> wishes;
        for (std::size_t i = 0; i < labels.size(); ++i)
        {
            if (placed[i] || round >= labels[i].points.size())
                continue;
            which.push_back(i);
            const auto [x, y] = labels[i].points[round];
            // Two pixels added to each side length for the one-pixel rim around the text.
            wishes.push_back(LabelWish{x, y, lf_textWidth(labels[i].text) + 2, font.height() + 2});
        }
        if (wishes.empty())
            break;
        const std::vector<std::optional<LabelBox>> boxes = placeLabels(wishes, bounds, taken);
        for (std::size_t k = 0; k < boxes.size(); ++k)
        {
            if (!boxes[k])
                continue;
            placed[which[k]] = std::pair(*boxes[k], std::pair(wishes[k].x, wishes[k].y));
            taken.push_back(*boxes[k]);
        }
    }
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        if (!placed[i])
            continue;
        const auto& [b, point] = *placed[i];
        // The box's pixel nearest the named point. A leader line is drawn only when that is more
        // than 8 pixels away, Manhattan: a box at the first gap (5 px beside the point) gets none,
        // and one pushed out to 14 px does.
        const int nearX = std::clamp(point.first, b.x, b.x + b.w - 1);
        const int nearY = std::clamp(point.second, b.y, b.y + b.h - 1);
        if (std::abs(nearX - point.first) + std::abs(nearY - point.second) > 8)
            lf_line(img, clip, point.first, point.second, nearX, nearY, labels[i].colour);
    }
    // Texts go on after all leader lines, so their white rims cover any line that crosses another
    // label.
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (placed[i])
            lf_rimmedText(img, clip, placed[i]->first.x + 1, placed[i]->first.y + 1 + font.ascent(), labels[i].text,
                          labels[i].colour);
}

// The trace colours are picked in CIE L*a*b*, where distances follow what
// the eye tells apart better than in RGB.
struct Lab
{
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

// Converts sRGB to linear light, then to XYZ scaled by the D65 white, then to L*a*b*; c & 0xFF
// picks one channel out of the shifted value.
Lab lf_lab(std::uint32_t rgb)
{
    const auto linear = [](std::uint32_t c)
    {
        const double v = static_cast<double>(c & 0xFFu) / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double r = linear(rgb >> 16);
    const double g = linear(rgb >> 8);
    const double b = linear(rgb);
    // D65 white.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return Lab{116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// Squared distance: only comparisons use it, so the root is not needed.
double lf_distance2(const Lab& p, const Lab& q)
{
    return (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
}

// Each next colour is the one farthest from all before it, among colours
// dark enough to read on white and bright enough not to pass for black.
std::array<std::uint32_t, kTraceColours> lf_traceColours()
{
    // Steps of 17 give 16 levels per channel (0, 17 … 255), 4096 colours in all. Of these, only
    // the ones with L* from 32 to 62 and a chroma of at least 30 are kept.
    std::vector<std::pair<std::uint32_t, Lab>> candidates;
    for (std::uint32_t r = 0; r <= 255; r += 17)
    {
        for (std::uint32_t g = 0; g <= 255; g += 17)
        {
            for (std::uint32_t b = 0; b <= 255; b += 17)
            {
                const std::uint32_t rgb = r << 16 | g << 8 | b;
                const Lab lab = lf_lab(rgb);
                if (lab.l >= 32.0 && lab.l <= 62.0 && std::hypot(lab.a, lab.b) >= 30.0)
                    candidates.emplace_back(rgb, lab);
            }
        }
    }
    // The least distance of each candidate to the colours taken, starting
    // with the background and the colours of everything else drawn.
    std::vector<double> least(candidates.size(), std::numeric_limits<double>::max());
    // take lowers each candidate's least distance to the colour just taken. The max_element below
    // then picks the candidate whose nearest taken colour is farthest away. A taken candidate
    // falls to distance 0, so it is picked again only after all others are also at 0.
    const auto take = [&](const Lab& lab)
    {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            least[i] = std::min(least[i], lf_distance2(candidates[i].second, lab));
    };
    // White is the background; seeding with it and the fixed symbol colours keeps trace colours
    // away from them as well as from each other.
    for (const std::uint32_t reserved : {0xFFFFFFu, kStandColour, kStaticColour, kUserColour, kOtherColour})
        take(lf_lab(reserved));
    std::array<std::uint32_t, kTraceColours> out{};
    for (std::uint32_t& colour : out)
    {
        const std::size_t best =
            static_cast<std::size_t>(std::max_element(least.begin(), least.end()) - least.begin());
        colour = candidates[best].first;
        take(candidates[best].second);
    }
    return out;
}

// A one-pixel outline on the rect's outermost pixels, clipped to the image alone so it is not lost
// at the clip's edge.
void lf_frame(Image& img, const Rect& r, std::uint32_t colour)
{
    const Rect all{0, 0, img.width, img.height};
    for (int x = r.x; x < r.x + r.w; ++x)
    {
        lf_set(img, all, x, r.y, colour);
        lf_set(img, all, x, r.y + r.h - 1, colour);
    }
    for (int y = r.y; y < r.y + r.h; ++y)
    {
        lf_set(img, all, r.x, y, colour);
        lf_set(img, all, r.x + r.w - 1, y, colour);
    }
}

// A square view from above in metres east and north of a centre, the same
// scale both ways so that turns keep their shape.
struct View
{
    Rect rect;
    double lat0 = 0.0;
    double lon0 = 0.0;
    double metresPerPixel = 1.0;

    // Pixels right of the centre for metres east; py subtracts because image rows grow downward
    // while north grows up.
    int px(double lon) const
    {
        const double east = (lon - lon0) * kMetresPerDegreeLat * std::cos(lat0 * kPi / 180.0);
        return rect.x + rect.w / 2 + static_cast<int>(std::lround(east / metresPerPixel));
    }
    int py(double lat) const
    {
        const double north = (lat - lat0) * kMetresPerDegreeLat;
        return rect.y + rect.h / 2 - static_cast<int>(std::lround(north / metresPerPixel));
    }
};

// Starts inverted so empty() holds until the first add; a single add gives a box of no size.
struct Box
{
    double latLo = std::numeric_limits<double>::max();
    double latHi = -std::numeric_limits<double>::max();
    double lonLo = std::numeric_limits<double>::max();
    double lonHi = -std::numeric_limits<double>::max();
    void add(double lat, double lon)
    {
        latLo = std::min(latLo, lat);
        latHi = std::max(latHi, lat);
        lonLo = std::min(lonLo, lon);
        lonHi = std::max(lonHi, lon);
    }
    bool empty() const { return latLo > latHi; }
};

// The view that shows the box with a margin, at least minSpan metres across.
View lf_viewOf(const Rect& rect, const Box& box, double minSpanMetres)
{
    View view;
    view.rect = rect;
    view.lat0 = (box.latLo + box.latHi) / 2.0;
    view.lon0 = (box.lonLo + box.lonHi) / 2.0;
    const double north = (box.latHi - box.latLo) * kMetresPerDegreeLat;
    const double east = (box.lonHi - box.lonLo) * kMetresPerDegreeLat * std::cos(view.lat0 * kPi / 180.0);
    const double span = std::max({north, east, minSpanMetres}) * 1.08;
    view.metresPerPixel = span / static_cast<double>(rect.w - 20);
    return view;
}

// The live aircraft's colours, in the order they first appear.
std::vector<std::uint32_t> lf_liveColours(const Trace& trace)
{
    // One entry per trace object, parallel to trace.objects, with 0 for non-live ones. k counts
    // live objects only, so the n-th live object gets traceColour(n) in every panel.
    std::vector<std::uint32_t> out;
    std::size_t k = 0;
    for (const TracedObject& object : trace.objects)
        out.push_back(object.kind == ObjectKind::live ? traceColour(k++) : 0);
    return out;
}

// The size of a last-seen dot; labels keep off it.
constexpr int kMarkRadius = 3;

void lf_drawView(Image& img, const View& view, const Trace& trace, const std::vector<StandPoint>& stands, bool close,
                 const std::vector<LabelBox>& taken)
{
    const Rect& clip = view.rect;
    const std::vector<std::uint32_t> colours = lf_liveColours(trace);
    // Stands are rings in the close view and single pixels in the whole view.
    for (const StandPoint& s : stands)
    {
        if (close)
            lf_ring(img, clip, view.px(s.lon), view.py(s.lat), 6, kStandColour);
        else
            lf_dot(img, clip, view.px(s.lon), view.py(s.lat), 0, kStandColour);
    }
    // Tracks go on before the markers and dots below, so those stay visible on top of any track.
    for (std::size_t i = 0; i < trace.objects.size(); ++i)
    {
        const TracedObject& object = trace.objects[i];
        if (object.kind == ObjectKind::live)
            for (const Sample& s : object.samples)
                lf_dot(img, clip, view.px(s.lon), view.py(s.lat), 1, colours[i]);
    }
    for (const TracedObject& object : trace.objects)
    {
        if (object.samples.empty())
            continue;
        const Sample& last = object.samples.back();
        const int x = view.px(last.lon);
        const int y = view.py(last.lat);
        switch (object.kind)
        {
        case ObjectKind::parkedStatic:
            // Inside the stand's ring, which stays visible around it.
            lf_dot(img, clip, x, y, close ? 3 : 2, kStaticColour);
            break;
        case ObjectKind::user:
            lf_cross(img, clip, x, y, close ? 8 : 5, kUserColour, false);
            break;
        case ObjectKind::other:
            lf_cross(img, clip, x, y, close ? 6 : 4, kOtherColour, true);
            break;
        case ObjectKind::live:
            break;
        }
    }
    std::vector<Label> labels;
    for (std::size_t i = 0; i < trace.objects.size(); ++i)
    {
        const TracedObject& object = trace.objects[i];
        if (object.kind != ObjectKind::live || object.samples.empty())
            continue;
        // Touchdowns and last-seen dots follow all tracks, so another aircraft's track never
        // covers them.
        for (const std::size_t t : object.touchdowns())
            lf_diamond(img, clip, view.px(object.samples[t].lon), view.py(object.samples[t].lat), kTouchdownRadius,
                       colours[i]);
        const Sample& last = object.samples.back();
        lf_dot(img, clip, view.px(last.lon), view.py(last.lat), kMarkRadius, colours[i]);
        if (object.callsign.empty())
            continue;
        // A track that leaves the panel is named where it was last in it.
        const auto lastInside = std::find_if(object.samples.rbegin(), object.samples.rend(), [&](const Sample& s)
                                             { return clip.contains(view.px(s.lon), view.py(s.lat)); });
        if (lastInside != object.samples.rend())
            labels.push_back(
                Label{{{view.px(lastInside->lon), view.py(lastInside->lat)}}, object.callsign, colours[i]});
    }
    lf_drawLabels(img, clip, labels, taken);
    // The frame goes last, over anything drawn up to the panel's edge.
    lf_frame(img, view.rect, 0x000000);
}

// From 2,000 m on, whole kilometres (6,750 m reads "7 km"); below that, whole metres ("1500 m").
std::string lf_distanceText(double metres)
{
    return metres >= 2000.0 ? fmt::format("{:.0f} km", metres / 1000.0) : fmt::format("{:.0f} m", metres);
}

// Each entry draws its symbol, then its text, and continues 18 px past where the text's pen
// stopped. Symbols are centred on row 14 and text sits on baseline 19.
void lf_drawLegend(Image& img)
{
    const Rect all{0, 0, img.width, img.height};
    const int baseline = 19;
    const int mid = 14;
    int x = 10;
    for (int i = 0; i < 3; ++i)
        lf_dot(img, all, x + 4 + i * 7, mid, 1, traceColour(static_cast<std::size_t>(i)));
    x = lf_text(img, x + 28, baseline, "live aircraft (big dot: last seen)", 0x000000) + 18;
    lf_diamond(img, all, x + 5, mid, kTouchdownRadius, traceColour(0));
    x = lf_text(img, x + 16, baseline, "touchdown", 0x000000) + 18;
    lf_dot(img, all, x + 4, mid, 3, kStaticColour);
    x = lf_text(img, x + 14, baseline, "static parked aircraft", 0x000000) + 18;
    lf_ring(img, all, x + 6, mid, 6, kStandColour);
    x = lf_text(img, x + 16, baseline, "stand", 0x000000) + 18;
    lf_cross(img, all, x + 6, mid, 6, kUserColour, false);
    x = lf_text(img, x + 16, baseline, "user aircraft", 0x000000) + 18;
    lf_cross(img, all, x + 5, mid, 5, kOtherColour, true);
    lf_text(img, x + 16, baseline, "other programs' aircraft", 0x000000);
}

// The altitude scale: linear up to kLowFt over the lower part of the panel,
// where departures and landings happen, and the rest above it, so that one
// cruiser does not flatten every approach into the bottom rows.
constexpr double kLowFt = 5000.0;
constexpr double kLowShare = 0.7;

// Negative altitudes count as 0. When nothing flies above kLowFt, the whole height runs linearly
// to kLowFt. Otherwise, with altHi = 35,000 ft: 2,500 ft gives 0.35, and 20,000 ft gives 0.7 +
// 15,000 / 30,000 × 0.3 = 0.85.
double lf_heightShare(double altFt, double altHi)
{
    const double alt = std::max(altFt, 0.0);
    if (altHi <= kLowFt)
        return alt / kLowFt;
    if (alt <= kLowFt)
        return alt / kLowFt * kLowShare;
    return kLowShare + (alt - kLowFt) / (altHi - kLowFt) * (1.0 - kLowShare);
}

void lf_drawAltitudes(Image& img, const Trace& trace, const Rect& rect)
{
    // Starts inverted, so tLo > tHi afterwards means no live object has a sample.
    double tLo = std::numeric_limits<double>::max();
    double tHi = -tLo;
    double altHi = 1.0;
    for (const TracedObject& object : trace.objects)
    {
        if (object.kind != ObjectKind::live)
            continue;
        for (const Sample& s : object.samples)
        {
            tLo = std::min(tLo, s.tMs);
            tHi = std::max(tHi, s.tMs);
            altHi = std::max(altHi, s.altFt);
        }
    }
    lf_frame(img, rect, 0x000000);
    if (tLo > tHi)
    {
        lf_text(img, rect.x + 8, rect.y + 18, "no live aircraft", 0x000000);
        return;
    }
    // At least 1 ms, so a trace of a single moment does not divide by zero; its points all land at
    // plotLeft.
    const double tSpan = std::max(tHi - tLo, 1.0);
    const int plotLeft = rect.x + 60;
    const int plotWidth = rect.w - 70;
    const int plotHeight = rect.h - 40;
    // Share 0 sits 10 px above the panel's bottom, and share 1 sits plotHeight above that, 30 px
    // below the top, which leaves room for the title.
    const auto yOf = [&](double altFt)
    { return rect.y + rect.h - 10 - static_cast<int>(lf_heightShare(altFt, altHi) * plotHeight); };
    const auto xOf = [&](double tMs)
    { return plotLeft + static_cast<int>((tMs - tLo) / tSpan * plotWidth); };
    // Grid lines with their heights, the scale's break among them; one too
    // close above the last is left out.
    int lastY = std::numeric_limits<int>::max();
    // The list rises, so the first value above the scale's top ends the loop. A line less than 14
    // px above the last one drawn is skipped so their numbers do not overlap.
    for (const double grid : {0.0, 1000.0, 2000.0, 3000.0, 4000.0, 5000.0, 10000.0, 20000.0, 30000.0, 40000.0})
    {
        if (grid > std::max(altHi, kLowFt))
            break;
        const int y = yOf(grid);
        if (lastY - y < 14)
            continue;
        lastY = y;
        for (int x = plotLeft; x < rect.x + rect.w - 1; x += 4)
            lf_set(img, rect, x, y, grid == kLowFt && altHi > kLowFt ? 0x909090 : 0xD0D0D0);
        lf_text(img, rect, rect.x + 6, y + 4, fmt::format("{:.0f}", grid), 0x606060);
    }
    const std::string title =
        fmt::format("altitude (ft) over time: up to {:.0f} ft, {:.0f} s; the scale is wider below {:.0f} ft", altHi,
                    tSpan / 1000.0, kLowFt);
    lf_text(img, rect.x + 8, rect.y + 18, title, 0x000000);
    const std::vector<std::uint32_t> colours = lf_liveColours(trace);
    for (std::size_t i = 0; i < trace.objects.size(); ++i)
    {
        const TracedObject& object = trace.objects[i];
        if (object.kind == ObjectKind::live)
            for (const Sample& s : object.samples)
                lf_dot(img, rect, xOf(s.tMs), yOf(s.altFt), 1, colours[i]);
    }
    std::vector<Label> labels;
    for (std::size_t i = 0; i < trace.objects.size(); ++i)
    {
        const TracedObject& object = trace.objects[i];
        if (object.kind != ObjectKind::live || object.samples.empty())
            continue;
        for (const std::size_t t : object.touchdowns())
            lf_diamond(img, rect, xOf(object.samples[t].tMs), yOf(object.samples[t].altFt), kTouchdownRadius,
                       colours[i]);
        if (object.callsign.empty())
            continue;
        // At the end of the trace, else at its start, else at its middle.
        Label label{{}, object.callsign, colours[i]};
        // For a single-sample object, all three indices are 0, the same point.
        for (const std::size_t k : {object.samples.size() - 1, std::size_t{0}, object.samples.size() / 2})
            label.points.emplace_back(xOf(object.samples[k].tMs), yOf(object.samples[k].altFt));
        labels.push_back(std::move(label));
    }
    // The title's box is reserved so no label covers it.
    lf_drawLabels(img, rect, labels, {LabelBox{rect.x + 6, rect.y + 4, lf_textWidth(title) + 4, 18}});
}

} // namespace

// The table is built on the first call and reused. Indices wrap, so beyond kTraceColours live
// aircraft, colours repeat.
std::uint32_t traceColour(std::size_t index)
{
    static const std::array<std::uint32_t, kTraceColours> colours = lf_traceColours();
    return colours[index % colours.size()];
}

// Greedy in the order of the wishes: an earlier wish takes a place first. A wish whose point lies
// outside bounds gets nothing. Otherwise, for gaps growing from 5 to 88 px, it tries eight
// positions per gap and keeps the first box that is inside bounds and meets neither a taken or
// placed box nor another wish's mark. When none fits, its entry stays empty.
std::vector<std::optional<LabelBox>> placeLabels(const std::vector<LabelWish>& wishes, const LabelBox& bounds,
                                                 const std::vector<LabelBox>& taken)
{
    // Overlap of half-open boxes: boxes that only share an edge do not meet.
    const auto meets = [](const LabelBox& p, const LabelBox& q)
    { return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h; };
    const auto inside = [&](int x, int y, int w, int h)
    { return x >= bounds.x && y >= bounds.y && x + w <= bounds.x + bounds.w && y + h <= bounds.y + bounds.h; };
    std::vector<LabelBox> marks;
    for (const LabelWish& w : wishes)
        marks.push_back(LabelBox{w.x - kMarkRadius, w.y - kMarkRadius, 2 * kMarkRadius + 1, 2 * kMarkRadius + 1});
    // Starts with the boxes passed in, so later wishes avoid reserved areas as well as the labels
    // placed before them.
    std::vector<LabelBox> placed = taken;
    std::vector<std::optional<LabelBox>> out(wishes.size());
    for (std::size_t i = 0; i < wishes.size(); ++i)
    {
        const LabelWish& w = wishes[i];
        if (!inside(w.x, w.y, 1, 1))
            continue;
        // Beside the point first, where a callsign reads best, then above
        // and below it, each a little farther out when the nearer are taken.
        for (const int gap : {kMarkRadius + 2, 14, 28, 44, 64, 88})
        {
            // The smallest gap, kMarkRadius + 2, already keeps every position off the wish's own
            // mark, which is why only the other wishes' marks are checked below.
            const int left = w.x - gap - w.w;
            const int right = w.x + gap;
            const int centreX = w.x - w.w / 2;
            const int above = w.y - gap - w.h;
            const int below = w.y + gap;
            const int middle = w.y - w.h / 2;
            const std::pair<int, int> corners[] = {{right, middle}, {left, middle}, {right, above}, {right, below},
                                                   {left, above},   {left, below},  {centreX, above}, {centreX, below}};
            for (const auto& [x, y] : corners)
            {
                const LabelBox box{x, y, w.w, w.h};
                if (!inside(x, y, w.w, w.h) ||
                    std::any_of(placed.begin(), placed.end(), [&](const LabelBox& p) { return meets(box, p); }))
                    continue;
                bool onMark = false;
                for (std::size_t j = 0; j < marks.size() && !onMark; ++j)
                    onMark = j != i && meets(box, marks[j]);
                if (onMark)
                    continue;
                out[i] = box;
                placed.push_back(box);
                break;
            }
            if (out[i])
                break;
        }
    }
    return out;
}

ovr::win::Image drawTrace(const Trace& trace, const std::vector<StandPoint>& stands)
{
    Image img(kPictureWidth, kLegendHeight + kPanelSize + kAltitudeHeight, 0xFFFFFF);
    lf_drawLegend(img);

    // area takes stands, live, user and static samples; airport takes only stands and statics;
    // user takes the user's samples. Other programs' aircraft are in no box, so their crosses may
    // fall outside a panel and be clipped.
    Box area;
    Box airport;
    Box user;
    for (const StandPoint& s : stands)
    {
        area.add(s.lat, s.lon);
        airport.add(s.lat, s.lon);
    }
    for (const TracedObject& object : trace.objects)
    {
        for (const Sample& s : object.samples)
        {
            if (object.kind == ObjectKind::live || object.kind == ObjectKind::user)
                area.add(s.lat, s.lon);
            if (object.kind == ObjectKind::parkedStatic)
            {
                area.add(s.lat, s.lon);
                airport.add(s.lat, s.lon);
            }
            if (object.kind == ObjectKind::user)
                user.add(s.lat, s.lon);
        }
    }
    // Without stands or statics the close view shows the user's surroundings.
    if (airport.empty())
        airport = user;
    const Rect left{0, kLegendHeight, kPanelSize, kPanelSize};
    const Rect right{kPanelSize, kLegendHeight, kPanelSize, kPanelSize};
    const Rect bottom{0, kLegendHeight + kPanelSize, kPictureWidth, kAltitudeHeight};
    // A panel's title, in its top left corner, where no label goes.
    const auto panel = [&](const Rect& rect, const Box& box, double minSpanMetres, bool close, std::string_view name)
    {
        const View view = lf_viewOf(rect, box, minSpanMetres);
        // The width across is metresPerPixel times the panel's full width, margin included.
        const std::string title = fmt::format("{}, {} across", name, lf_distanceText(view.metresPerPixel * rect.w));
        // The title's box goes in as taken so labels avoid it, and the title is drawn after the
        // view so it sits on top.
        lf_drawView(img, view, trace, stands, close, {LabelBox{rect.x + 6, rect.y + 4, lf_textWidth(title) + 4, 18}});
        lf_text(img, rect.x + 8, rect.y + 18, title, 0x000000);
    };
    // The minimum spans give a lone stand or a short track a scale; a box of no size alone would
    // give 0 metres per pixel.
    if (!area.empty())
        panel(left, area, 2000.0, false, "whole area");
    if (!airport.empty())
        panel(right, airport, 600.0, true, "airport");
    lf_drawAltitudes(img, trace, bottom);
    return img;
}

} // namespace ovr::traceplot
