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
