/*
 * Draws the recorded calls as one SVG document, written straight to the stream. A first pass sorts
 * the calls by layer, since the number of layers sets the height of the legend and so the size in
 * the document's opening tag. A second pass draws each layer, and a third writes its legend line.
 * Shapes and text are placed in landscape units, and the view box scales them to pixels.
 */
#include "host/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace {

constexpr double kPictureSize = 800;  // pixels along the longer side of the frame
constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                    "#9467bd", "#8c564b", "#e377c2", "#17becf"};

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::string Colour(int layer) {
    const int n = int(std::size(kPalette));
    // In C++ % keeps the sign of its left side, hence the second step: layer -1 gives -1, then 7,
    // the last colour. Layer 9 wraps to 1, the second.
    return kPalette[((layer % n) + n) % n];
}

std::string Escape(const std::string& text) {
    std::string out;
    // One pass over the input, so the ampersand of an added reference is not escaped again. Byte
    // 0xE9 becomes a reference to code point 233, and control characters below 0x20 are dropped.
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default:
            // The names come in the library's single-byte code page; anything beyond ASCII is
            // written as a character reference of the same code point (right for Latin-1).
            if ((unsigned char)c >= 0x80)
                out += "&#" + std::to_string((unsigned char)c) + ";";
            else if ((unsigned char)c >= 0x20)
                out += c;
        }
    }
    return out;
}

// Y grows upwards in the landscape and downwards in SVG, so every y is negated and the
// view box spans -MaxY .. -MinY.
void AppendRing(std::ostringstream& d, const std::vector<TVertex2>& v, bool close) {
    // The vertices (1, 2) and (3, 4), closed, give "M1 -2 L3 -4 Z "; the blank at the end parts
    // this ring from the next one in the same path.
    for (std::size_t i = 0; i < v.size(); ++i)
        d << (i ? " L" : "M") << Num(v[i].X) << ' ' << Num(-double(v[i].Y));
    if (close) d << " Z";
    d << ' ';
}

// Points and Lines hold addresses of the calls given to WriteSvg, so this must not outlive them.
// Rings holds finished path text instead, because a layer's rings are drawn as one path.
struct TLayerShapes {
    std::vector<const THostCall*> Points, Lines;
    std::ostringstream Rings;
    bool HasRings = false;
};

}  // namespace

void WriteSvg(std::ostream& out, const TSvgFrame& frame, const std::vector<THostCall>& calls,
              const std::vector<std::string>& layerNames) {
    // The lower bound keeps scale finite and the sizes above zero for a frame without extent.
    double width = std::max(frame.MaxX - frame.MinX, 1e-9);
    double height = std::max(frame.MaxY - frame.MinY, 1e-9);
    const double extent = std::max(width, height);
    const double scale = kPictureSize / extent;
    // Fractions of the extent, so they look alike on any landscape: a stroke is 800 / 400 = 2
    // pixels wide and a margin 800 / 40 = 20, whatever the units.
    const double stroke = extent / 400;
    const double radius = extent / 110;
    const double margin = extent / 40;
    const double legendLine = extent / 30;

    std::map<int, TLayerShapes> layers;
    for (const THostCall& call : calls) {
        switch (HostShapeOf(call.EntryNumber)) {
        case THostShape::Point: layers[call.Layer].Points.push_back(&call); break;
        case THostShape::Line: layers[call.Layer].Lines.push_back(&call); break;
        case THostShape::Ring: {
            auto& shapes = layers[call.Layer];
            AppendRing(shapes.Rings, call.Vertices, true);
            shapes.HasRings = true;
            break;
        }
        case THostShape::None: break;
        }
    }

    // With one layer in the default frame the legend takes 2 * 33.3, so vh = 1000 + 50 + 66.7 =
    // 1116.7, which at scale 0.8 rounds up to 894 pixels.
    const double legendHeight = legendLine * double(layers.size() + 1);
    const double vx = frame.MinX - margin, vy = -frame.MaxY - margin;
    const double vw = width + 2 * margin, vh = height + 2 * margin + legendHeight;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(std::ceil(vw * scale))
        << "\" height=\"" << Num(std::ceil(vh * scale)) << "\" viewBox=\"" << Num(vx) << ' '
        << Num(vy) << ' ' << Num(vw) << ' ' << Num(vh) << "\">\n"
        << "<rect x=\"" << Num(vx) << "\" y=\"" << Num(vy) << "\" width=\"" << Num(vw)
        << "\" height=\"" << Num(vh) << "\" fill=\"white\"/>\n"
        << "<rect x=\"" << Num(frame.MinX) << "\" y=\"" << Num(-frame.MaxY) << "\" width=\""
        << Num(width) << "\" height=\"" << Num(height)
        << "\" fill=\"#f4f1e8\" stroke=\"black\" stroke-width=\"" << Num(stroke) << "\"/>\n";

    // Rings of one layer share a path with the even-odd rule, so a hole handed over as a ring
    // of its own shows as a hole.
    for (auto& [layer, shapes] : layers) {
        const std::string colour = Colour(layer);
        out << "<g id=\"layer" << layer << "\">\n";
        // Rings come first, then lines, then points: SVG paints later elements over earlier ones,
        // and a filled ring would tint what lies beneath it.
        if (shapes.HasRings)
            out << "<path d=\"" << shapes.Rings.str() << "\" fill=\"" << colour
                << "\" fill-opacity=\"0.35\" fill-rule=\"evenodd\" stroke=\"" << colour
                << "\" stroke-width=\"" << Num(stroke) << "\"/>\n";
        for (const THostCall* line : shapes.Lines) {
            std::ostringstream d;
            AppendRing(d, line->Vertices, false);
            out << "<path d=\"" << d.str() << "\" fill=\"none\" stroke=\"" << colour
                << "\" stroke-width=\"" << Num(2 * stroke) << "\" stroke-linejoin=\"round\"/>\n";
        }
        for (const THostCall* point : shapes.Points)
            out << "<circle cx=\"" << Num(point->X) << "\" cy=\"" << Num(-double(point->Y))
                << "\" r=\"" << Num(radius) << "\" fill=\"" << colour
                << "\" stroke=\"white\" stroke-width=\"" << Num(stroke) << "\"/>\n";
        out << "</g>\n";
    }

    // The frame's lower edge lies at -MinY; y is the baseline of the first legend line, a margin
    // and a line below that edge.
    double y = -frame.MinY + margin + legendLine;
    const double fontSize = legendLine * 0.7;
    for (auto& [layer, shapes] : layers) {
        std::string name = layer >= 0 && layer < int(layerNames.size())
                               ? layerNames[std::size_t(layer)]
                               : "layer " + std::to_string(layer);
        // The colour square stands on the text's baseline, and the text starts 1.5 font sizes in,
        // half a size clear of the square.
        out << "<rect x=\"" << Num(frame.MinX) << "\" y=\"" << Num(y - fontSize) << "\" width=\""
            << Num(fontSize) << "\" height=\"" << Num(fontSize) << "\" fill=\"" << Colour(layer)
            << "\"/>\n"
            << "<text x=\"" << Num(frame.MinX + 1.5 * fontSize) << "\" y=\"" << Num(y)
            << "\" font-family=\"sans-serif\" font-size=\"" << Num(fontSize) << "\">" << layer
            << ": " << Escape(name) << "</text>\n";
        y += legendLine;
    }
    out << "</svg>\n";
}
