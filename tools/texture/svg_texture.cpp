/*
 * Turns an SVG document into either straight RGBA pixels or a list of named rectangles, with
 * librsvg reading and measuring it and cairo holding the drawn picture. RasterizeSvg and
 * ListSvgCells both begin with Open, so a document refused for its size by one is refused by the
 * other. The cell names come from a plain text scan of the same bytes, and librsvg is then asked
 * for the geometry of each. FormatCellLines needs the width and height that ListSvgCells reports
 * to turn pixels into fractions of the picture.
 */
#include "tools/texture/svg_texture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

namespace tools::texture {

namespace {

// Limit for each side in pixels; the message in Open spells the number out, so change both
// together.
constexpr uint32_t kMaxSide = 4096;

// A handle is a GObject, so it is released by dropping its reference. Through unique_ptr this also
// happens on every early return.
struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

// Returns false so a caller can report and leave in one statement; a null `error` drops the
// message.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Consumes `err`: the message is copied before the error is freed, so the pointer must not be used
// afterwards.
std::string Take(GError* err) {
    std::string text = err && err->message ? err->message : "unknown error";
    if (err) g_error_free(err);
    return text;
}

// Zero needs its own test because 0 & anything is 0. Otherwise 512 & 511 is 0, while 640 & 639
// leaves 512.
bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The document with its pixel size checked.
bool Open(const std::vector<uint8_t>& svg, const std::string& name, Handle* out, uint32_t* width, uint32_t* height,
          std::string* error) {
    if (svg.empty()) return Fail(error, name + ": empty file, not an SVG document");
    GError* err = nullptr;
    Handle handle(rsvg_handle_new_from_data(svg.data(), svg.size(), &err));
    if (!handle) return Fail(error, name + ": not a readable SVG document: " + Take(err));
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    // The unit test also turns away relative sizes such as width="100%", which have no pixel size
    // of their own.
    if (!hasWidth || !hasHeight || w.unit != RSVG_UNIT_PX || h.unit != RSVG_UNIT_PX)
        return Fail(error, name + ": the svg element needs width and height in pixels");
    // Whole pixels only: a fractional size has no exact texture.
    if (!(w.length >= 1 && h.length >= 1 && w.length <= kMaxSide && h.length <= kMaxSide) ||
        w.length != std::floor(w.length) || h.length != std::floor(h.length))
        return Fail(error, name + ": width and height must be whole pixels from 1 to 4096");
    *width = static_cast<uint32_t>(w.length);
    *height = static_cast<uint32_t>(h.length);
    // `width` and `height` are already written here, so they may be set even on failure; `out`
    // gets the handle only on success.
    if (!IsPowerOfTwo(*width) || !IsPowerOfTwo(*height))
        return Fail(error, name + ": " + std::to_string(*width) + " x " + std::to_string(*height) +
                               " is not a power-of-two size (the game would stretch it)");
    *out = std::move(handle);
    return true;
}

// Shortest text that reads back as the same float, with a point as decimal sign whatever the
// locale: 1.0 / 3 gives 0.33333334. to_chars adds no terminator, so the end comes from `r.ptr`.
std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
}

// Skips past `end` from i; false when the text runs out first.
bool SkipPast(const std::string& text, size_t* i, const char* end) {
    const size_t at = text.find(end, *i);
    if (at == std::string::npos) return false;
    *i = at + std::char_traits<char>::length(end);
    return true;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// One forward pass with `i` as the only position. It does not validate: text that breaks off
// yields the ids found so far, and values are copied as written, without expanding entities.
std::vector<std::string> ScanElementIds(const std::string& text) {
    std::vector<std::string> ids;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        // Comments and CDATA must be tested before the general "<!" case, which stops at the first
        // ">". With that rule, <!-- <g><g id="a"/> --> would end after the first <g> and report
        // "a".
        if (text.compare(i, 4, "<!--") == 0) {
            if (!SkipPast(text, &i, "-->")) break;
            continue;
        }
        if (text.compare(i, 9, "<![CDATA[") == 0) {
            if (!SkipPast(text, &i, "]]>")) break;
            continue;
        }
        if (text.compare(i, 2, "<?") == 0) {
            if (!SkipPast(text, &i, "?>")) break;
            continue;
        }
        if (text.compare(i, 2, "<!") == 0 || text.compare(i, 2, "</") == 0) {
            if (!SkipPast(text, &i, ">")) break;
            continue;
        }
        // A start tag: its name, then name="value" pairs up to > or />.
        ++i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
        // Each round moves forward: an empty name can only arise at "=", which is then consumed.
        for (;;) {
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i >= text.size() || text[i] == '>' || text[i] == '/') break;
            const size_t nameStart = i;
            while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
            const std::string attr = text.substr(nameStart, i - nameStart);
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i >= text.size() || text[i] != '=') continue;
            ++i;
            while (i < text.size() && IsSpace(text[i])) ++i;
            if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) break;
            const char quote = text[i++];
            // The value runs to the same kind of quote that opened it, so a ">" or "<" inside it
            // does not end the tag.
            const size_t valueEnd = text.find(quote, i);
            if (valueEnd == std::string::npos) return ids;
            if (attr == "id") ids.push_back(text.substr(i, valueEnd - i));
            i = valueEnd + 1;
        }
    }
    return ids;
}

bool RasterizeSvg(const std::vector<uint8_t>& svg, const std::string& name, SvgPicture* out, std::string* error) {
    Handle handle;
    uint32_t width = 0, height = 0;
    if (!Open(svg, name, &handle, &width, &height, error)) return false;

    // Cairo reports failure through the surface's status rather than a null pointer, so the failed
    // surface is still destroyed. A new surface starts fully transparent.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Fail(error, name + ": cannot make a picture of that size");
    }
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* err = nullptr;
    const bool drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, &err);
    // Drawing errors stay in the context, so its status is read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (!drawn || status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return Fail(error, name + ": cannot draw the document: " +
                               (drawn ? std::string(cairo_status_to_string(status)) : Take(err)));
    }
    // Pending drawing must reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);

    // Cairo keeps premultiplied native-endian ARGB words; textures take
    // straight RGBA bytes.
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out->width = width;
    out->height = height;
    out->rgba.assign(size_t(width) * height * 4, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        uint8_t* to = &out->rgba[size_t(y) * width * 4];
        for (uint32_t x = 0; x < width; ++x, to += 4) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // The buffer is already zero, so transparent pixels stay 0,0,0,0, and the division by
            // alpha below never sees zero.
            if (a == 0) continue;
            const uint32_t c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            // Undoes the premultiplication, rounding to nearest: colour 64 at alpha 128 gives
            // (16320 + 64) / 128 = 128. The cap keeps a colour above its alpha from wrapping round
            // in the byte.
            for (int k = 0; k < 3; ++k) to[k] = uint8_t(std::min<uint32_t>(255, (c[k] * 255 + a / 2) / a));
            to[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}

// After a failure past Open, `cells` holds those accepted before the bad one, so use it only on
// true.
bool ListSvgCells(const std::vector<uint8_t>& svg, const std::string& name, std::vector<SvgCell>* cells,
                  uint32_t* width, uint32_t* height, std::string* error) {
    Handle handle;
    if (!Open(svg, name, &handle, width, height, error)) return false;
    const RsvgRectangle viewport{0, 0, double(*width), double(*height)};
    static constexpr char kPrefix[] = "cell-";
    constexpr size_t kPrefixLength = sizeof kPrefix - 1;
    std::set<std::string> seen;
    cells->clear();
    for (const std::string& id : ScanElementIds(std::string(svg.begin(), svg.end()))) {
        if (id.compare(0, kPrefixLength, kPrefix) != 0) continue;
        SvgCell cell;
        cell.name = id.substr(kPrefixLength);
        if (cell.name.empty()) return Fail(error, name + ": the id \"" + id + "\" names no cell");
        // Names end up in space-separated lines, so a space would shift the fields. The cast
        // matters because isalnum is undefined for negative char values.
        for (char c : cell.name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'))
                return Fail(error, name + ": cell name \"" + cell.name + "\" may hold only letters, digits, _ and .");
        if (!seen.insert(cell.name).second) return Fail(error, name + ": cell " + cell.name + " is named twice");
        const std::string ref = "#" + id;
        RsvgRectangle ink{}, logical{};
        GError* err = nullptr;
        // If the element is not found, the geometry call is skipped and `err` stays null, hence
        // the test before Take.
        if (!rsvg_handle_has_sub(handle.get(), ref.c_str()) ||
            !rsvg_handle_get_geometry_for_layer(handle.get(), ref.c_str(), &viewport, &ink, &logical, &err))
            return Fail(error, name + ": cell " + cell.name + " has no geometry" + (err ? ": " + Take(err) : ""));
        cell.x = logical.x;
        cell.y = logical.y;
        cell.width = logical.width;
        cell.height = logical.height;
        if (!(cell.width > 0 && cell.height > 0)) return Fail(error, name + ": cell " + cell.name + " is empty");
        // Touching the edge is allowed: x 448 with width 64 ends at exactly 512 in a 512-pixel
        // picture.
        if (cell.x < 0 || cell.y < 0 || cell.x + cell.width > *width || cell.y + cell.height > *height)
            return Fail(error, name + ": cell " + cell.name + " reaches outside the picture");
        cells->push_back(cell);
    }
    return true;
}

// Both sizes must be non-zero. In a 512 x 256 picture, a cell "a" at 128,0 of 64 x 256 gives "cell
// a 0.25 0 0.375 1".
std::string FormatCellLines(const std::vector<SvgCell>& cells, uint32_t width, uint32_t height) {
    std::string out;
    for (const SvgCell& c : cells) {
        out += "cell " + c.name + " " + Number(c.x / width) + " " + Number(c.y / height) + " " +
               Number((c.x + c.width) / width) + " " + Number((c.y + c.height) / height) + "\n";
    }
    return out;
}

}  // namespace tools::texture
