// Generated XML for the benchmarks: a document's swatches and paragraph
// styles, `count` of each.
#pragma once
#include <cstdint>
#include <string>

inline std::string Swatches(int64_t count) {
    std::string xml = "<Colors>";
    for (int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        if (i % 2 == 0)
            xml += "<Swatch Name='RGB " + n + "'><Mode>RGB</Mode><Red>" + std::to_string(i % 256) +
                   "</Red><Green>10</Green><Blue>200</Blue></Swatch>";
        else
            xml += "<Swatch Name='CMYK " + n + "'><Mode>CMYK</Mode><Cyan>" + std::to_string(i % 101) +
                   "</Cyan><Magenta>20</Magenta><Yellow>0</Yellow><Key>5</Key></Swatch>";
    }
    return xml + "</Colors>";
}

inline std::string ParagraphStyles(int64_t count) {
    std::string xml = "<Styles><ParagraphStyles>";
    for (int64_t i = 0; i < count; ++i)
        xml += "<Style Stylename='Body " + std::to_string(i) +
               "'><FontSize>11</FontSize><LineHeight>14</LineHeight><LeftIndent>" + std::to_string(i % 20) +
               "</LeftIndent><FontColor>Black</FontColor><HorizontalAlignment>justify left</HorizontalAlignment>"
               "<Hyphenation Mode='Dictionary' Ladder='3'/><Keep FirstLines='2' LastLines='2'/>"
               "<RuleAbove RuleOn='False' Width='Column'/></Style>";
    return xml + "</ParagraphStyles></Styles>";
}

// Documents like a user's: two A4 pages with three swatches, three
// paragraph styles and a character style, a layer, a heading, a two-column
// body of formatted paragraphs running from the first page on to the
// second, on each page an image frame with a PNG and its caption, and a
// rectangle. `image`: the PNG's path as the project names it.

// The Colors, Styles and Layers of such a document.
inline std::string UserResources() {
    return "<Colors>"
           "<Swatch Name='Accent'><Mode>CMYK</Mode><Cyan>70</Cyan><Magenta>0</Magenta><Yellow>90</Yellow>"
           "<Key>25</Key></Swatch>"
           "<Swatch Name='Warm'><Mode>CMYK</Mode><Cyan>0</Cyan><Magenta>60</Magenta><Yellow>80</Yellow>"
           "<Key>10</Key></Swatch>"
           "<Swatch Name='Sky'><Mode>RGB</Mode><Red>58</Red><Green>123</Green><Blue>213</Blue></Swatch>"
           "</Colors>"
           "<Styles><CharacterStyles>"
           "<Style Stylename='Product'><FontFamily>DejaVu Serif</FontFamily><FontStyle>Bold</FontStyle>"
           "<FontColor>Accent</FontColor></Style>"
           "</CharacterStyles><ParagraphStyles>"
           "<Style Stylename='Heading'><FontFamily>Liberation Sans</FontFamily><FontStyle>Bold</FontStyle>"
           "<FontSize>16</FontSize><LineHeight>20</LineHeight><FontColor>Accent</FontColor></Style>"
           "<Style Stylename='Body'><FontFamily>DejaVu Serif</FontFamily><FontStyle>Book</FontStyle>"
           "<FontSize>9.5</FontSize><LineHeight>13.5</LineHeight>"
           "<HorizontalAlignment>justify left</HorizontalAlignment></Style>"
           "<Style Stylename='Caption'><FontFamily>Liberation Sans</FontFamily><FontStyle>Italic</FontStyle>"
           "<FontSize>8.5</FontSize><FontColor>Warm</FontColor></Style>"
           "</ParagraphStyles></Styles>"
           "<Layers><Layer><Name>Text</Name><Z-Index>0</Z-Index><Visible>True</Visible></Layer></Layers>";
}

// A paragraph of the body, about 420 characters, with a character style
// and local formatting in it.
inline std::string UserBodyParagraph(int64_t i) {
    static const char* words[] = {"garden", "chairs",  "the",   "of",    "terracotta", "oak",  "spring", "winter",
                                  "a",      "planter", "every", "frost", "workshop",   "and",  "season", "weather"};
    std::string p = "<ParagraphStyle Style='Body'>" + std::to_string(i + 1);
    size_t text = p.size();
    for (int64_t w = 0; text < 420 + 30; ++w) {
        const std::string word = words[(i * 7 + w * 13) % 16];
        if (w == 9)
            p += " <CharacterStyle Style='Product'>Ashby " + word + "</CharacterStyle>";
        else if (w == 31)
            p += " <Format Italic='True'>" + word + "</Format>";
        else if (w == 47)
            p += " <Format Bold='True'>" + word + "</Format>";
        else
            p += " " + word;
        text += word.size() + 1;
    }
    return p + ".</ParagraphStyle>";
}

inline std::string UserImage(const std::string& x, const std::string& y, const std::string& image) {
    return "<ImageFrame Z-Index='1' LayerName='Text' X='" + x + "' Y='" + y +
           "' Width='120' Height='80' Scaling='Fit Content Proportionally' StrokeThickness='0'><Image HighResSrc='" +
           image + "' LowResSrc='" + image + "' X='" + x + "' Y='" + y + "' Width='120' Height='80'/></ImageFrame>";
}

inline std::string UserCaption(const std::string& y, const std::string& text) {
    return "<TextFrame Z-Index='2' LayerName='Text' X='105' Y='" + y +
           "' Width='120' Height='8'><ParagraphStyle Style='Caption'>" + text + "</ParagraphStyle></TextFrame>";
}

// Two pages, numbered from `first`, whose body is the flow `flow`; the
// body's text differs with `seed`.
inline std::string UserPages(int64_t first, const std::string& flow, const std::string& image, int64_t seed) {
    const std::string one = std::to_string(first), two = std::to_string(first + 1);
    std::string body;
    for (int64_t i = 0; i < 10; ++i) body += UserBodyParagraph(seed * 10 + i);
    return "<Page Number='" + one + "'>"
           "<TextFrame Z-Index='0' LayerName='Text' X='105' Y='25' Width='180' Height='14'>"
           "<ParagraphStyle Style='Heading'>Garden furniture, page " + one + "</ParagraphStyle></TextFrame>" +
           UserImage("105", "75", image) + UserCaption("122", "The Ashby chair in oiled oak, page " + one) +
           "<TextFrame Z-Index='3' LayerName='Text' X='105' Y='205' Width='180' Height='150' NrOfColumns='2'"
           " ColumnGutter='6' FlowName='" + flow + "' FlowOrder='1'>" + body + "</TextFrame></Page>"
           "<Page Number='" + two + "'>"
           "<TextFrame Z-Index='0' LayerName='Text' X='105' Y='85' Width='180' Height='140' NrOfColumns='2'"
           " ColumnGutter='6' FlowName='" + flow + "' FlowOrder='2'/>" +
           UserImage("105", "205", image) + UserCaption("252", "The Holt planter, page " + two) +
           "<Rectangle Z-Index='4' LayerName='Text' X='105' Y='280' Width='180' Height='10' Background='Sky'"
           " StrokeThickness='0'/></Page>";
}

// The Document element of such a document: its number n names it, its ID
// and its file (d<n>.indd).
inline std::string UserDocument(int64_t n, const std::string& image) {
    const std::string id = std::to_string(n);
    return "<Document Name=\"Doc" + id + "\" QuorvaneID=\"" + id + "\" DocFilename=\"d" + id +
           ".indd\" PageWidth=\"210\" PageHeight=\"297\">\n" + UserResources() + "<Pages>" +
           UserPages(1, "Body", image, n) + "</Pages>\n</Document>\n";
}

// One Document (story.indd) whose story of `megabytes` MB, paragraphs of
// about 400 characters, runs through a frame on each of its A4 pages
// (about 4,000 bytes a page).
inline std::string ThreadedStoryDocument(int64_t megabytes) {
    static const char* words[] = {"layout", "composition", "the",         "of",   "typeset", "catalogue",
                                  "spring", "page",        "hyphenation", "a",    "column",  "frame",
                                  "and",    "justified",   "kerning",     "glyph"};
    std::string story;
    for (int64_t i = 0; static_cast<int64_t>(story.size()) < megabytes * 1000000; ++i) {
        std::string paragraph = "<ParagraphStyle>" + std::to_string(i);
        for (int64_t w = 0; paragraph.size() < 400; ++w) paragraph += std::string(" ") + words[(i * 7 + w * 13) % 16];
        story += paragraph + ".</ParagraphStyle>";
    }
    const int64_t pages = static_cast<int64_t>(story.size()) / 4000 + 2;
    std::string xml =
        "<Document Name=\"Story\" QuorvaneID=\"1\" DocFilename=\"story.indd\" PageWidth=\"210\" "
        "PageHeight=\"297\">\n<Pages>";
    for (int64_t p = 1; p <= pages; ++p) {
        xml += "<Page Number=\"" + std::to_string(p) +
               "\"><TextFrame Z-Index=\"0\" X=\"105\" Y=\"148.5\" Width=\"180\" Height=\"257\" "
               "FlowName=\"Story\" FlowOrder=\"" +
               std::to_string(p) + "\"";
        xml += p == 1 ? ">" + story + "</TextFrame>" : "/>";
        xml += "</Page>\n";
    }
    return xml + "</Pages>\n</Document>\n";
}
