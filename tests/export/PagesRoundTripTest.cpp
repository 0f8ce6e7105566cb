// The page-item round trip: the lists that the export writes for items
// built from project XML in millimetres, fed back to the page builder as
// item attributes, build items whose export is the same lists.
#include <cmath>
#include <cstdlib>
#include <map>
#include "DocumentTestSupport.h"
#include "ExportTestSupport.h"
#include "TGeneric.h"
#include "WPGeneralFunctions.h"
#include "WPPagesPrinter.h"
#include "XMLReference.h"

namespace {

// One item of every kind that the page builder builds, with labels,
// appearance, wrap, caps, animation and hyperlink set; "PHOTO" stands for
// the path of the image file.
const char kItems[] =
    "<Document><Pages><Page>"
    "<Rectangle Z-Index='0' X='50' Y='40' Width='30' Height='20' Rotation='15' Skew='10' HorizontalScale='1.5'"
    " VerticalScale='0.8' Stroke='Cyan' StrokeThickness='2' StrokeType='Dashed' StrokeTint='50' Background='Magenta'"
    " FillTint='33.3' Opacity='80' Transparency='Multiply' CornerType='Rounded' CornerRadius='2'"
    " ScriptLabel='note &amp; more' ObjectStyle='[Basic Graphics Frame]' WMode='2' WInvert='1'"
    " WOffset='1;2;3;4;' WIgnore='1' WSide='3' LCap='1' JType='2' MLim='5' SAlign='1' LEnd='Triangle'"
    " LStart='Circle' Animation='Fade In' Duration='2.5' HideA='True' HideI='False' NPlays='3' Loop='True'"
    " Speed='EaseOut' Animate='kAnimateOffset' AniPath='kL;10;10|kCS;20;30;25;35;30;40' HLink='True'"
    " HLLinkTo='https://example.com/a?b=1&amp;c=2'/>"
    "<Ellipse Z-Index='1' X='100' Y='60' Width='40' Height='30' Rotation='-30' Background='c=10;m=20;y=30;k=40;'"
    " Stroke='#FF0000' Transparency='Screen' ObjectStyle='[Basic Graphics Frame]' CornerType='Bevel'"
    " CornerRadius='1|2|3|4' ScriptLabel='round'/>"
    "<Polygon Z-Index='2' X='60' Y='150' Width='50' Height='50' Background='Yellow' Opacity='50'"
    " ObjectStyle='[Basic Graphics Frame]' WMode='1' WInvert='0' WOffset='2;2;2;2;' WIgnore='0' WSide='1'/>"
    "<Path Z-Index='3' Closed='True' Stroke='Black' StrokeThickness='0.5' ObjectStyle='[Basic Graphics Frame]'"
    " LCap='2' JType='1' MLim='3' SAlign='2' LEnd='Bar' LStart='Simple'>"
    "<LinePoint PointType='kL' LeftDirPointX='10' LeftDirPointY='200'/>"
    "<LinePoint PointType='kCS' LeftDirPointX='40' LeftDirPointY='190' AnchorPointX='50' AnchorPointY='200'"
    " RightDirPointX='60' RightDirPointY='210'/>"
    "<LinePoint PointType='kCK' LeftDirPointX='45' LeftDirPointY='225' AnchorPointX='40' AnchorPointY='230'"
    " RightDirPointX='35' RightDirPointY='232'/>"
    "<LinePoint PointType='kL' LeftDirPointX='30' LeftDirPointY='230'/></Path>"
    "<Line Z-Index='4' LEnd='Barbed' StrokeThickness='3' ObjectStyle='[Basic Graphics Frame]' ScriptLabel='rule'>"
    "<LinePoint PointType='kL' LeftDirPointX='20' LeftDirPointY='250'/>"
    "<LinePoint PointType='kL' LeftDirPointX='120' LeftDirPointY='250'/></Line>"
    "<TextFrame Z-Index='5' X='50' Y='270' Width='80' Height='20' margin-left='1' margin-top='2' margin-right='3'"
    " margin-bottom='4' NrOfColumns='2' ColumnGutter='6' BalCols='True' VerticalAlignment='Bottom' QuorvaneID='t1'"
    " Background='Yellow' FillTint='40' Stroke='Black' StrokeThickness='1.5' Rotation='5' Opacity='90'"
    " ScriptLabel='text &lt;1&gt;' ObjectStyle='[Basic Text Frame]' WMode='1' WInvert='0' WOffset='1;1;1;1;'"
    " WIgnore='0' WSide='0' Animation='Fade Out' Duration='1.5' NPlays='2' Speed='EaseIn' Animate='AnimateTo'"
    " HLink='True' HLLinkTo='https://example.com/text'/>"
    "<ImageFrame Z-Index='6' X='145' Y='35' Width='50' Height='40' Rotation='10' ReferencePoint='Top Right'"
    " CropAmount='1|0|2|0|' Scaling='None' Stroke='Black' StrokeThickness='1' ScriptLabel='frame'"
    " ObjectStyle='[Basic Graphics Frame]' WMode='2' WInvert='0' WOffset='2;2;2;2;' WIgnore='0' WSide='1'"
    " Animation='Spin' Loop='True' HLink='True' HLLinkTo='https://example.com/image'>"
    "<Image X='3' Y='-2' Width='30' Height='15' ScriptLabel='picture' LowResSrc='PHOTO' HighResSrc='PHOTO'"
    " ObjectStyle='[Basic Graphics Frame]' Rotation='0' WMode='1' WInvert='0' WOffset='1;1;1;1;' WIgnore='0' WSide='0' WCont='2'/></ImageFrame>"
    "<ImageFrame Z-Index='7' X='150' Y='120' Width='30' Height='30' ReferencePoint='Center' CropAmount='0|0|0|0|'"
    " Scaling='None' Background='Cyan' ScriptLabel='empty' ObjectStyle='[Basic Graphics Frame]'>"
    "<Image LowResSrc='' HighResSrc=''/></ImageFrame>"
    "</Page></Pages></Document>";

// Replaces each "PHOTO" in the XML, both LowResSrc and HighResSrc, with the path. The text is
// taken by value, so the constant it comes from stays reusable.
std::string WithPhoto(std::string xml, const std::string& path) {
    // The search resumes after the inserted path, not at its start, so a path that itself contains
    // "PHOTO" is not replaced again and the loop ends.
    for (size_t at = xml.find("PHOTO"); at != std::string::npos; at = xml.find("PHOTO", at + path.size()))
        xml.replace(at, 5, path);
    return xml;
}

// Two values are the same text, or numbers (fields split at ";" and "|")
// that differ by no more than the last written digit.
bool SameValue(const std::string& a, const std::string& b) {
    // Equal text needs no parsing. This also settles names and flags such as "Fade In" or "True".
    if (a == b) return true;
    size_t i = 0, k = 0;
    // The bound is <= because a value may end in a separator: after the last ";" of "1;2;" the
    // index equals the size, and substr then gives an empty last field instead of throwing.
    while (i <= a.size() && k <= b.size()) {
        const size_t ea = a.find_first_of(";|", i), eb = b.find_first_of(";|", k);
        const std::string fa = a.substr(i, ea == std::string::npos ? std::string::npos : ea - i);
        const std::string fb = b.substr(k, eb == std::string::npos ? std::string::npos : eb - k);
        // strtod sets these to the first character it could not read. A field counts as a number
        // only if that is the terminating zero, so "2x" is compared as text.
        char* endA = nullptr;
        char* endB = nullptr;
        const double va = std::strtod(fa.c_str(), &endA), vb = std::strtod(fb.c_str(), &endB);
        // Fields with different text pass only as numbers that were read to their end and lie
        // within 1e-9 of each other. The tolerance is absolute, not scaled to the size of the
        // number.
        if (fa != fb && (fa.empty() || *endA != 0 || *endB != 0 || std::fabs(va - vb) > 1e-9)) return false;
        // Once either value has no separator left, both must have run out together. For "1|2"
        // against "1|2|3" the second field ends the first value but not the other, so they differ.
        if (ea == std::string::npos || eb == std::string::npos) return ea == eb;
        i = ea + 1;
        k = eb + 1;
    }
    return true;
}

// Compares by position, so the order of the attributes counts as well as their content. Names must
// match exactly; values go through SameValue.
void ExpectSameList(const WPAttributeList& first, const WPAttributeList& second, const std::string& where) {
    // Keeps the loop from indexing past the shorter list. A fatal assertion leaves only this
    // helper, so the calling test goes on to its next comparison.
    ASSERT_EQ(first.size(), second.size()) << where;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name) << where;
        EXPECT_TRUE(SameValue(first[i].value.GetUTF8String(), second[i].value.GetUTF8String()))
            << where << " " << first[i].name.GetUTF8String() << ": " << first[i].value.GetUTF8String() << " then "
            << second[i].value.GetUTF8String();
    }
}

class PagesRoundTrip : public ExportTest {
protected:
    // Both builds of the test go through here, so they use the same unit and the same cache
    // folder, where the photo also lies.
    void Build(const UIDRef& document, const std::string& xml) { BuildInMillimetres(document, xml, cache.Path()); }
};

TEST_F(PagesRoundTrip, TheExportedListsBuildItemsThatExportTheSameLists) {
    const std::string photo = cache.File("photo.png");
    // The file has to exist before the build, since the XML names it as the source of the image.
    ASSERT_TRUE(WritePNG(photo, 200, 100));
    Build(doc, WithPhoto(kItems, photo));
    const K2Vector<WPPageEntry> first = WPPagesPrinter::CollectPages(doc);
    ASSERT_EQ(1u, first.size());
    // Layers from back to front: the paths' layer, then "Default".
    std::vector<std::string> kinds;
    for (const WPPageItemEntry& item : first[0].items) kinds.push_back(item.kind.GetUTF8String());
    // Within a layer the items follow their Z-Index: 2 to 6 in the paths' layer, then 0, 1 and 7
    // in "Default". The frame with empty sources comes out as "EmptyImageFrame". This check also
    // secures index 5 as the rectangle below.
    ASSERT_EQ((std::vector<std::string>{"Polygon", "Path", "Line", "TextFrame", "ImageFrame", "Rectangle", "Ellipse",
                                        "EmptyImageFrame"}),
              kinds);
    // The rectangle carries its animation and hyperlink into the lists.
    std::map<std::string, std::string> rectangle;
    for (const WPAttribute& a : first[0].items[5].attributes)
        rectangle[a.name.GetUTF8String()] = a.value.GetUTF8String();
    // Looking up a missing name in the map gives an empty string, so an attribute that was not
    // exported fails here too.
    EXPECT_EQ("Fade In", rectangle["Animation"]);
    EXPECT_EQ("kAnimateOffset", rectangle["Animate"]);
    // The coordinates may come back with a different last digit, while the tags "kL" and "kCS"
    // must match as text.
    EXPECT_TRUE(SameValue("kL;10;10|kCS;20;30;25;35;30;40", rectangle["AniPath"])) << rectangle["AniPath"];
    // The list holds plain text: the "&amp;" of the source XML has become "&".
    EXPECT_EQ("https://example.com/a?b=1&c=2", rectangle["HLLinkTo"]);

    // A second, new document, so that the items collected from it come only from the exported
    // lists.
    const UIDRef rebuilt = HostDocuments::NewDocument();
    ASSERT_TRUE(HostDocuments::IsDocument(rebuilt));
    Build(rebuilt, PagesAsProjectXML(first));
    const K2Vector<WPPageEntry> second = WPPagesPrinter::CollectPages(rebuilt);
    // The size checks come first because the loop indexes both exports with the same numbers.
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(first[0].items.size(), second[0].items.size());
    // Items are paired by position, so a changed stacking order shows up as differing kinds.
    for (size_t i = 0; i < first[0].items.size(); ++i) {
        const WPPageItemEntry& a = first[0].items[i];
        const WPPageItemEntry& b = second[0].items[i];
        const std::string where = a.kind.GetUTF8String();
        EXPECT_EQ(a.kind, b.kind);
        ExpectSameList(a.attributes, b.attributes, where);
        EXPECT_EQ(a.hasImage, b.hasImage) << where;
        ExpectSameList(a.image, b.image, where + " image");
        // Fatal, unlike the checks above it, because the next loop reads both point lists by the
        // same index.
        ASSERT_EQ(a.points.size(), b.points.size()) << where;
        for (size_t p = 0; p < a.points.size(); ++p) ExpectSameList(a.points[p], b.points[p], where + " point");
    }
}

// Checks the comparison itself, without a document: if it were too lenient, the round trip would
// pass on wrong values.
TEST(RoundTripValues, NumbersMayDifferOnlyInTheirLastDigit) {
    EXPECT_TRUE(SameValue("1.5", "1.5"));
    // The two differ by 1e-13, well under the tolerance of 1e-9.
    EXPECT_TRUE(SameValue("10.5833333333333", "10.5833333333334"));
    // The closing ";" leaves an empty last field on both sides, which matches as text.
    EXPECT_TRUE(SameValue("1;2;3;4;0;", "1;2;3;4.0000000000001;0;"));
    EXPECT_FALSE(SameValue("1;2;3;4;0;", "1;2;3;5;0;"));
    // Neither word can be read as a number, so different text is enough to fail.
    EXPECT_FALSE(SameValue("Rounded", "Bevel"));
    EXPECT_FALSE(SameValue("1", ""));
    EXPECT_FALSE(SameValue("1|2", "1|2|3"));
}

}  // namespace
