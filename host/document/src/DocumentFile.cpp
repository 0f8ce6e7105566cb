// The host's document and book file format: writing, and reading with a
// check of every value and every reference between objects.
#include "DocumentFile.h"
#include "DocFileIO.h"
#include "DocumentSection.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

using nlohmann::json;
using namespace docmodel;

namespace {

// ---------------------------------------------------------------- base64

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(const std::vector<uint8>& in) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32 v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    if (i < in.size()) {
        uint32 v = in[i] << 16;
        if (i + 1 < in.size()) v |= in[i + 1] << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += (i + 1 < in.size()) ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool DecodeBase64(const std::string& in, std::vector<uint8>* out) {
    if (in.size() % 4 != 0) return false;
    out->clear();
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = in[i + k];
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return false;
                v[k] = val(c);
                if (v[k] < 0) return false;
            }
        }
        uint32 w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out->push_back(static_cast<uint8>(w >> 16));
        if (pad < 2) out->push_back(static_cast<uint8>((w >> 8) & 0xFF));
        if (pad < 1) out->push_back(static_cast<uint8>(w & 0xFF));
    }
    return true;
}

// ---------------------------------------------------------------- writing

std::string S(const PMString& s) { return s.GetUTF8String(); }

json Labels(const LabelStore& l) {
    json keyed = json::object();
    for (const auto& e : l.keyed) keyed[S(e.first)] = S(e.second);
    return json{{"keyed", keyed}, {"plain", S(l.plain)}};
}

json Uids(const std::vector<UID>& v) {
    json a = json::array();
    for (UID u : v) a.push_back(u.Get());
    return a;
}

json Reals(const PMReal* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    return a;
}

json Point(const PMPoint& p) { return json::array({p.X(), p.Y()}); }

json Matrix(const PMMatrix& m) { return json::array({m.A(), m.B(), m.C(), m.D(), m.Tx(), m.Ty()}); }

json Rect(const PMRect& r) { return json::array({r.Left(), r.Top(), r.Right(), r.Bottom()}); }

json WriteItem(const ItemRec& r) {
    json points = json::array();
    for (const PMPathPoint& p : r.points)
        points.push_back(json{{"type", static_cast<int>(p.type)},
                              {"anchor", Point(p.anchor)},
                              {"left", Point(p.left)},
                              {"right", Point(p.right)}});
    json corners = json::array();
    for (const CornerData& c : r.corners) corners.push_back(json{{"shape", c.shape.Get()}, {"radius", c.radius}});
    return json{
        {"kind", static_cast<int>(r.kind)},
        {"shape", static_cast<int>(r.shape)},
        {"content", static_cast<int>(r.content)},
        {"parent", r.parent.Get()},
        {"children", Uids(r.children)},
        {"name", S(r.name)},
        {"inner", Rect(r.inner)},
        {"matrix", Matrix(r.matrix)},
        {"points", points},
        {"closed", r.closed != 0},
        {"sides", r.sides},
        {"starInset", r.starInset},
        {"strokeWeight", r.strokeWeight},
        {"strokeType", r.strokeType.Get()},
        {"strokeColor", r.strokeColor.Get()},
        {"fillColor", r.fillColor.Get()},
        {"strokeTint", r.strokeTint},
        {"fillTint", r.fillTint},
        {"opacity", r.opacity},
        {"blendMode", r.blendMode},
        {"corners", corners},
        {"lineCap", r.lineCap},
        {"joinType", r.joinType},
        {"strokeAlignment", r.strokeAlignment},
        {"miterLimit", r.miterLimit},
        {"startArrow", S(r.startArrow)},
        {"endArrow", S(r.endArrow)},
        {"objectStyle", r.objectStyle.Get()},
        {"wrap", json{{"mode", r.wrap.mode},
                      {"invert", r.wrap.invert != 0},
                      {"offsets", Reals(r.wrap.offsets, 4)},
                      {"ignore", r.wrap.ignoreWrap != 0},
                      {"side", r.wrap.side},
                      {"contour", r.wrap.contourType}}},
        {"locked", r.locked != 0},
        {"fitting", json{{"referencePoint", r.fitting.referencePoint},
                         {"crop", Reals(r.fitting.crop, 4)},
                         {"type", r.fitting.fittingType},
                         {"autoFit", r.fitting.autoFit != 0}}},
        {"labels", Labels(r.labels)},
        {"story", r.story.Get()},
        {"columns", r.columns},
        {"gutter", r.gutter},
        {"balance", r.balance != 0},
        {"insets", Reals(r.insets, 4)},
        {"vj", r.vj},
        {"link", r.link.Get()},
        {"masterItem", r.overriddenMasterItem.Get()},
        {"overridePage", r.overridePage.Get()},
    };
}

json WritePrefs(Doc* d) {
    const PageSetupPrefs& ps = d->pageSetup;
    const TextPrefs& tp = d->textPrefs;
    const WatermarkPrefs& wm = d->watermark;
    const XMLImportPrefs& xp = d->xmlPrefs;
    return json{
        {"pageSetup", json{{"width", ps.pageWidth},
                           {"height", ps.pageHeight},
                           {"bleed", Reals(ps.bleed, 4)},
                           {"wide", ps.wide != 0},
                           {"value1", ps.value1},
                           {"value2", ps.value2},
                           {"value3", ps.value3}}},
        {"shuffle", d->shuffle != 0},
        {"text", json{{"superscriptPosition", tp.superscriptPosition},
                      {"superscriptSize", tp.superscriptSize},
                      {"subscriptPosition", tp.subscriptPosition},
                      {"subscriptSize", tp.subscriptSize},
                      {"columns", tp.textFrameColumns},
                      {"gutter", tp.textFrameGutter},
                      {"insets", Reals(tp.textFrameInsets, 4)}}},
        {"watermark", json{{"shown", wm.shown != 0},
                           {"flag2", wm.flag2},
                           {"flag3", wm.flag3},
                           {"text", S(wm.text)},
                           {"fontFamily", S(wm.fontFamily)},
                           {"fontStyle", S(wm.fontStyle)},
                           {"pointSize", wm.pointSize},
                           {"color", wm.color.Get()},
                           {"opacity", wm.opacity},
                           {"rotation", wm.rotation},
                           {"placement1", wm.placement1},
                           {"offset1", wm.offset1},
                           {"placement2", wm.placement2},
                           {"offset2", wm.offset2}}},
        {"xmlImport", json{{"importToSelected", xp.importToSelected != 0},
                           {"importStyle", xp.importStyle != 0},
                           {"createLinkToXML", xp.createLinkToXML != 0},
                           {"repeatTextElements", xp.repeatTextElements != 0},
                           {"importTextOnly", xp.importTextOnly != 0},
                           {"deleteUnmatched", xp.deleteUnmatched != 0},
                           {"ignoreWhitespace", xp.ignoreWhitespace != 0},
                           {"ignoreUnmatchedIncoming", xp.ignoreUnmatchedIncoming != 0}}},
    };
}

json WriteObjects(Doc* d) {
    json objects = json::array();
    for (const IDataBase::ObjectImage& img : d->db->WriteImages()) {
        json data = json::array();
        for (const auto& e : img.data) data.push_back(json{{"impl", e.first.Get()}, {"bytes", EncodeBase64(e.second)}});
        objects.push_back(json{{"uid", img.uid.Get()}, {"class", img.cls.Get()}, {"data", std::move(data)}});
    }
    return objects;
}

json WriteDoc(Doc* d) {
    json j;
    j["format"] = HostDocumentFile::kDocumentFormat;
    j["version"] = HostDocumentFile::kVersion;
    j["name"] = S(d->name);
    j["root"] = d->root.Get();
    j["objects"] = WriteObjects(d);
    json doc;
    doc["spreads"] = Uids(d->spreads);
    doc["masters"] = Uids(d->masters);
    doc["layers"] = Uids(d->layers);
    doc["sections"] = Uids(d->sections);
    doc["swatches"] = Uids(d->swatches);
    doc["colors"] = Uids(d->colors);
    doc["strokeStyles"] = Uids(d->strokeStyles);
    doc["objectStyles"] = Uids(d->objectStyles);
    doc["stories"] = Uids(d->stories);
    doc["links"] = Uids(d->links);
    doc["activeLayer"] = d->activeLayer.Get();
    doc["currentPage"] = d->currentPage.Get();
    doc["labels"] = Labels(d->labels);
    doc["preferences"] = WritePrefs(d);
    j["document"] = std::move(doc);

    json spreads = json::object();
    for (const auto& e : d->spreadRecs)
        spreads[std::to_string(e.first)] = json{{"master", e.second.master},
                                                {"prefix", S(e.second.prefix)},
                                                {"baseName", S(e.second.baseName)},
                                                {"pages", Uids(e.second.pages)},
                                                {"spreadLayers", Uids(e.second.spreadLayers)},
                                                {"transition", json{{"class", e.second.transition.classID.Get()},
                                                                    {"direction", e.second.transition.direction},
                                                                    {"speed", e.second.transition.speed}}}};
    j["spreads"] = std::move(spreads);
    json pages = json::object();
    for (const auto& e : d->pageRecs)
        pages[std::to_string(e.first)] =
            json{{"spread", e.second.spread.Get()}, {"width", e.second.width},
                 {"height", e.second.height},       {"margins", Reals(e.second.margins, 4)},
                 {"master", e.second.master.Get()}, {"labels", Labels(e.second.labels)}};
    j["pages"] = std::move(pages);
    json layers = json::object();
    for (const auto& e : d->layerRecs)
        layers[std::to_string(e.first)] = json{{"name", S(e.second.name)},
                                               {"visible", e.second.visible != 0},
                                               {"locked", e.second.locked != 0},
                                               {"printable", e.second.printable != 0},
                                               {"pagesLayer", e.second.pagesLayer}};
    j["layers"] = std::move(layers);
    json sls = json::object();
    for (const auto& e : d->spreadLayerRecs)
        sls[std::to_string(e.first)] = json{{"spread", e.second.spread.Get()},
                                            {"layer", e.second.layer.Get()},
                                            {"children", Uids(e.second.children)},
                                            {"guides", Uids(e.second.guides)}};
    j["spreadLayers"] = std::move(sls);
    json guides = json::object();
    for (const auto& e : d->guideRecs) {
        const GuideData& g = e.second.data;
        guides[std::to_string(e.first)] = json{{"spreadLayer", e.second.spreadLayer.Get()},
                                               {"horizontal", g.horizontal != 0},
                                               {"position", g.position},
                                               {"page", g.page.Get()},
                                               {"value1", g.value1},
                                               {"viewThreshold", g.viewThreshold},
                                               {"value2", g.value2},
                                               {"value3", g.value3}};
    }
    j["guides"] = std::move(guides);
    // the items are streamed apart (WriteDocumentFile): a placeholder keeps their place
    j["items"] = json::object();
    json colors = json::object();
    for (const auto& e : d->colorRecs)
        colors[std::to_string(e.first)] = json{{"name", S(e.second.name)},
                                               {"space", e.second.space},
                                               {"components", e.second.comps},
                                               {"inList", e.second.inList}};
    j["colors"] = std::move(colors);
    json named = json::object();
    for (const auto& e : d->strokeStyleRecs) named[std::to_string(e.first)] = S(e.second.name);
    j["strokeStyles"] = std::move(named);
    named = json::object();
    for (const auto& e : d->objectStyleRecs) named[std::to_string(e.first)] = S(e.second.name);
    j["objectStyles"] = std::move(named);
    json stories = json::object();
    for (const auto& e : d->storyRecs) stories[std::to_string(e.first)] = json{{"frames", Uids(e.second.frames)}};
    j["stories"] = std::move(stories);
    json links = json::object();
    for (const auto& e : d->linkRecs)
        links[std::to_string(e.first)] = json{{"uri", e.second.uri.GetText()},
                                              {"state", static_cast<int>(e.second.state)},
                                              {"item", e.second.item.Get()}};
    j["links"] = std::move(links);
    json sections = json::object();
    for (const auto& e : d->sectionRecs)
        sections[std::to_string(e.first)] =
            json{{"startPage", e.second.startPage.Get()},        {"startNumber", e.second.startNumber},
                 {"continue", e.second.continueNumbering != 0},  {"prefix", S(e.second.prefix)},
                 {"includePrefix", e.second.includePrefix != 0}, {"style", e.second.style}};
    j["sections"] = std::move(sections);
    j["xml"] = nullptr;  // streamed apart (WriteDocumentFile) node by node: the largest section
    json modules = json::object();
    for (IDocumentModule* m : HostDocumentFile::GetModules()) {
        json section;
        DocumentSectionWriter writer{section};
        m->WriteSection(DocRef(d), writer);
        if (!section.is_null()) modules[m->GetSectionName()] = std::move(section);
    }
    j["modules"] = std::move(modules);
    return j;
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    bool ok = true;

    const json& Get(const json& o, const char* k) {
        static const json kNull;
        if (!o.is_object()) return Fail(kNull);
        auto it = o.find(k);
        if (it == o.end()) return Fail(kNull);
        return *it;
    }
    PMReal Real(const json& o, const char* k) { return Real(Get(o, k)); }
    PMReal Real(const json& v) {
        if (!v.is_number()) return Fail(0.0);
        double d = v.get<double>();
        if (!std::isfinite(d)) return Fail(0.0);
        return d;
    }
    int32 Int(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_number_integer()) return Fail(0);
        int64 n = v.get<int64>();
        if (n < INT32_MIN || n > INT32_MAX) return Fail(0);
        return static_cast<int32>(n);
    }
    uint32 U32(const json& v) {
        if (!v.is_number_unsigned()) return Fail(0u);
        uint64 n = v.get<uint64>();
        if (n > UINT32_MAX) return Fail(0u);
        return static_cast<uint32>(n);
    }
    UID Uid(const json& o, const char* k) { return UID(U32(Get(o, k))); }
    bool16 Bool(const json& o, const char* k) {
        const json& v = Get(o, k);
        if (!v.is_boolean()) return Fail(kFalse);
        return v.get<bool>() ? kTrue : kFalse;
    }
    PMString Str(const json& o, const char* k) { return Str(Get(o, k)); }
    PMString Str(const json& v) {
        if (!v.is_string()) return Fail(PMString());
        std::u32string u;
        if (!HostUnicode::DecodeUTF8(v.get_ref<const std::string&>(), u)) return Fail(PMString());
        return PMString(u);
    }
    std::vector<UID> Uids(const json& o, const char* k) {
        std::vector<UID> out;
        const json& v = Get(o, k);
        if (!v.is_array()) return Fail(out);
        for (const json& e : v) out.push_back(UID(U32(e)));
        return out;
    }
    void Reals(const json& o, const char* k, PMReal* out, size_t n) {
        const json& v = Get(o, k);
        if (!v.is_array() || v.size() != n) {
            ok = false;
            return;
        }
        for (size_t i = 0; i < n; ++i) out[i] = Real(v[i]);
    }
    PMPoint Point(const json& v) {
        if (!v.is_array() || v.size() != 2) return Fail(PMPoint());
        return PMPoint(Real(v[0]), Real(v[1]));
    }
    PMRect Rect(const json& o, const char* k) {
        PMReal r[4] = {0, 0, 0, 0};
        Reals(o, k, r, 4);
        return PMRect(r[0], r[1], r[2], r[3]);
    }
    PMMatrix Matrix(const json& o, const char* k) {
        PMReal m[6] = {1, 0, 0, 1, 0, 0};
        Reals(o, k, m, 6);
        return PMMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    LabelStore Labels(const json& o, const char* k) {
        LabelStore l;
        const json& v = Get(o, k);
        const json& keyed = Get(v, "keyed");
        if (!keyed.is_object()) return Fail(l);
        for (auto it = keyed.begin(); it != keyed.end(); ++it) {
            std::u32string key;
            if (!HostUnicode::DecodeUTF8(it.key(), key)) return Fail(l);
            l.keyed[PMString(key)] = Str(it.value());
        }
        l.plain = Str(v, "plain");
        return l;
    }
    // Records keyed by UID text.
    template <class F>
    void Records(const json& o, const char* k, F fn) {
        const json& v = Get(o, k);
        if (!v.is_object()) {
            ok = false;
            return;
        }
        for (auto it = v.begin(); it != v.end() && ok; ++it) {
            const std::string& key = it.key();
            if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) {
                ok = false;
                return;
            }
            uint64 n = std::stoull(key);
            if (n == 0 || n > UINT32_MAX) {
                ok = false;
                return;
            }
            fn(static_cast<uint32>(n), it.value());
        }
    }

private:
    template <class T>
    T Fail(T v) {
        ok = false;
        return v;
    }
    const json& Fail(const json& v) {
        ok = false;
        return v;
    }
};

bool ReadItem(Reader& r, const json& o, ItemRec* it) {
    int kind = r.Int(o, "kind"), shape = r.Int(o, "shape"), content = r.Int(o, "content");
    if (kind < kSplineItem || kind > kImageItem || shape < kNoShape || shape > kPathShape ||
        content < kContentUnassigned || content > kContentText)
        return false;
    it->kind = static_cast<PageItemKind>(kind);
    it->shape = static_cast<SplineShape>(shape);
    it->content = static_cast<FrameContentType>(content);
    it->parent = r.Uid(o, "parent");
    it->children = r.Uids(o, "children");
    it->name = r.Str(o, "name");
    it->inner = r.Rect(o, "inner");
    it->matrix = r.Matrix(o, "matrix");
    const json& points = r.Get(o, "points");
    if (!points.is_array()) return false;
    for (const json& p : points) {
        int type = r.Int(p, "type");
        if (type < kL || type > kCK) return false;
        it->points.push_back(PMPathPoint{static_cast<PMPathPointType>(type), r.Point(r.Get(p, "anchor")),
                                         r.Point(r.Get(p, "left")), r.Point(r.Get(p, "right"))});
    }
    it->closed = r.Bool(o, "closed");
    it->sides = r.Int(o, "sides");
    it->starInset = r.Real(o, "starInset");
    it->strokeWeight = r.Real(o, "strokeWeight");
    it->strokeType = r.Uid(o, "strokeType");
    it->strokeColor = r.Uid(o, "strokeColor");
    it->fillColor = r.Uid(o, "fillColor");
    it->strokeTint = r.Real(o, "strokeTint");
    it->fillTint = r.Real(o, "fillTint");
    it->opacity = r.Real(o, "opacity");
    it->blendMode = r.Int(o, "blendMode");
    const json& corners = r.Get(o, "corners");
    if (!corners.is_array() || corners.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        it->corners[i].shape = ClassID(r.U32(r.Get(corners[i], "shape")));
        it->corners[i].radius = r.Real(corners[i], "radius");
    }
    it->lineCap = r.Int(o, "lineCap");
    it->joinType = r.Int(o, "joinType");
    it->strokeAlignment = r.Int(o, "strokeAlignment");
    it->miterLimit = r.Real(o, "miterLimit");
    it->startArrow = r.Str(o, "startArrow");
    it->endArrow = r.Str(o, "endArrow");
    it->objectStyle = r.Uid(o, "objectStyle");
    const json& wrap = r.Get(o, "wrap");
    it->wrap.mode = r.Int(wrap, "mode");
    it->wrap.invert = r.Bool(wrap, "invert");
    r.Reals(wrap, "offsets", it->wrap.offsets, 4);
    it->wrap.ignoreWrap = r.Bool(wrap, "ignore");
    it->wrap.side = r.Int(wrap, "side");
    it->wrap.contourType = r.Int(wrap, "contour");
    it->locked = r.Bool(o, "locked");
    const json& fit = r.Get(o, "fitting");
    it->fitting.referencePoint = r.Int(fit, "referencePoint");
    r.Reals(fit, "crop", it->fitting.crop, 4);
    it->fitting.fittingType = r.Int(fit, "type");
    it->fitting.autoFit = r.Bool(fit, "autoFit");
    it->labels = r.Labels(o, "labels");
    it->story = r.Uid(o, "story");
    it->columns = r.Int(o, "columns");
    it->gutter = r.Real(o, "gutter");
    it->balance = r.Bool(o, "balance");
    r.Reals(o, "insets", it->insets, 4);
    it->vj = r.Int(o, "vj");
    it->link = r.Uid(o, "link");
    it->overriddenMasterItem = r.Uid(o, "masterItem");
    it->overridePage = r.Uid(o, "overridePage");
    return r.ok;
}

void ReadPrefs(Reader& r, const json& p, Doc* d) {
    const json& ps = r.Get(p, "pageSetup");
    d->pageSetup.pageWidth = r.Real(ps, "width");
    d->pageSetup.pageHeight = r.Real(ps, "height");
    r.Reals(ps, "bleed", d->pageSetup.bleed, 4);
    d->pageSetup.wide = r.Bool(ps, "wide");
    d->pageSetup.value1 = static_cast<int16>(r.Int(ps, "value1"));
    d->pageSetup.value2 = static_cast<int16>(r.Int(ps, "value2"));
    d->pageSetup.value3 = r.Int(ps, "value3");
    d->shuffle = r.Bool(p, "shuffle");
    const json& tp = r.Get(p, "text");
    d->textPrefs.superscriptPosition = r.Real(tp, "superscriptPosition");
    d->textPrefs.superscriptSize = r.Real(tp, "superscriptSize");
    d->textPrefs.subscriptPosition = r.Real(tp, "subscriptPosition");
    d->textPrefs.subscriptSize = r.Real(tp, "subscriptSize");
    d->textPrefs.textFrameColumns = r.Int(tp, "columns");
    d->textPrefs.textFrameGutter = r.Real(tp, "gutter");
    r.Reals(tp, "insets", d->textPrefs.textFrameInsets, 4);
    const json& wm = r.Get(p, "watermark");
    d->watermark.shown = r.Bool(wm, "shown");
    d->watermark.flag2 = static_cast<int16>(r.Int(wm, "flag2"));
    d->watermark.flag3 = static_cast<int16>(r.Int(wm, "flag3"));
    d->watermark.text = r.Str(wm, "text");
    d->watermark.fontFamily = r.Str(wm, "fontFamily");
    d->watermark.fontStyle = r.Str(wm, "fontStyle");
    d->watermark.pointSize = r.Int(wm, "pointSize");
    d->watermark.color = r.Uid(wm, "color");
    d->watermark.opacity = r.Int(wm, "opacity");
    d->watermark.rotation = r.Int(wm, "rotation");
    d->watermark.placement1 = r.Int(wm, "placement1");
    d->watermark.offset1 = r.Real(wm, "offset1");
    d->watermark.placement2 = r.Int(wm, "placement2");
    d->watermark.offset2 = r.Real(wm, "offset2");
    const json& xp = r.Get(p, "xmlImport");
    d->xmlPrefs.importToSelected = r.Bool(xp, "importToSelected");
    d->xmlPrefs.importStyle = r.Bool(xp, "importStyle");
    d->xmlPrefs.createLinkToXML = r.Bool(xp, "createLinkToXML");
    d->xmlPrefs.repeatTextElements = r.Bool(xp, "repeatTextElements");
    d->xmlPrefs.importTextOnly = r.Bool(xp, "importTextOnly");
    d->xmlPrefs.deleteUnmatched = r.Bool(xp, "deleteUnmatched");
    d->xmlPrefs.ignoreWhitespace = r.Bool(xp, "ignoreWhitespace");
    d->xmlPrefs.ignoreUnmatchedIncoming = r.Bool(xp, "ignoreUnmatchedIncoming");
}

// Checks every reference between the records; false for any that does
// not hold.
bool CheckIntegrity(Doc* d) {
    auto has = [](auto& m, UID u) { return m.count(u.Get()) > 0; };
    auto optional = [&](auto& m, UID u) { return !u.IsValid() || has(m, u); };
    std::set<uint32> seen;
    auto unique = [&](const std::vector<UID>& list) {
        for (UID u : list)
            if (!seen.insert(u.Get()).second) return false;
        return true;
    };
    // spreads and pages
    if (d->spreads.empty() || !unique(d->spreads) || !unique(d->masters)) return false;
    for (const auto& e : d->spreadRecs) {
        bool listed = std::count(d->spreads.begin(), d->spreads.end(), UID(e.first)) +
                          std::count(d->masters.begin(), d->masters.end(), UID(e.first)) ==
                      1;
        bool inMasters = std::count(d->masters.begin(), d->masters.end(), UID(e.first)) == 1;
        if (!listed || inMasters != e.second.master || e.second.pages.empty()) return false;
        for (UID p : e.second.pages) {
            PageRec* pr = Find(d->pageRecs, p);
            if (!pr || pr->spread != UID(e.first) || !seen.insert(p.Get()).second) return false;
        }
        if (e.second.spreadLayers.size() != d->layers.size()) return false;
        for (size_t i = 0; i < e.second.spreadLayers.size(); ++i) {
            SpreadLayerRec* sl = Find(d->spreadLayerRecs, e.second.spreadLayers[i]);
            if (!sl || sl->spread != UID(e.first) || sl->layer != d->layers[i]) return false;
        }
    }
    for (UID s : d->spreads)
        if (!has(d->spreadRecs, s)) return false;
    for (UID s : d->masters)
        if (!has(d->spreadRecs, s)) return false;
    for (const auto& e : d->pageRecs) {
        if (!seen.count(e.first) || !(e.second.width > 0) || !(e.second.height > 0)) return false;
        if (e.second.master.IsValid() && std::count(d->masters.begin(), d->masters.end(), e.second.master) != 1)
            return false;
    }
    // layers
    if (d->layers.size() < 2 || !unique(d->layers)) return false;
    for (size_t i = 0; i < d->layers.size(); ++i) {
        LayerRec* l = Find(d->layerRecs, d->layers[i]);
        if (!l || l->pagesLayer != (i == 0)) return false;
    }
    if (d->layerRecs.size() != d->layers.size()) return false;
    LayerRec* active = Find(d->layerRecs, d->activeLayer);
    if (!active || active->pagesLayer) return false;
    for (const auto& e : d->spreadLayerRecs) {
        SpreadRec* s = Find(d->spreadRecs, e.second.spread);
        if (!s || std::count(s->spreadLayers.begin(), s->spreadLayers.end(), UID(e.first)) != 1) return false;
        for (UID c : e.second.children) {
            ItemRec* it = Find(d->itemRecs, c);
            if (!it || it->parent != UID(e.first)) return false;
        }
        for (UID g : e.second.guides) {
            GuideRec* gr = Find(d->guideRecs, g);
            if (!gr || gr->spreadLayer != UID(e.first)) return false;
        }
    }
    for (const auto& e : d->guideRecs) {
        SpreadLayerRec* sl = Find(d->spreadLayerRecs, e.second.spreadLayer);
        if (!sl || std::count(sl->guides.begin(), sl->guides.end(), UID(e.first)) != 1) return false;
        if (!optional(d->pageRecs, e.second.data.page)) return false;
    }
    // colours and styles
    if (!unique(d->colors) || !unique(d->strokeStyles) || !unique(d->objectStyles) || !unique(d->stories) ||
        !unique(d->links) || !unique(d->sections))
        return false;
    if (d->colors.size() != d->colorRecs.size()) return false;
    for (UID c : d->colors)
        if (!has(d->colorRecs, c)) return false;
    std::set<uint32> swatchSet;
    for (UID s : d->swatches) {
        ColorRec* c = Find(d->colorRecs, s);
        if (!c || !c->inList || !swatchSet.insert(s.Get()).second) return false;
    }
    for (const auto& e : d->colorRecs) {
        if (e.second.inList != (swatchSet.count(e.first) > 0)) return false;
        size_t want = e.second.space == kPMCsCMYK   ? 4
                      : e.second.space == kPMCsRGB  ? 3
                      : e.second.space == kPMCsNone ? 0
                                                    : 99;
        if (e.second.comps.size() != want) return false;
    }
    for (UID s : d->strokeStyles)
        if (!has(d->strokeStyleRecs, s)) return false;
    for (UID s : d->objectStyles)
        if (!has(d->objectStyleRecs, s)) return false;
    if (d->strokeStyles.size() != d->strokeStyleRecs.size() || d->objectStyles.size() != d->objectStyleRecs.size())
        return false;
    if (!optional(d->colorRecs, d->watermark.color)) return false;
    // items
    for (const auto& e : d->itemRecs) {
        const ItemRec& it = e.second;
        UID self(e.first);
        if (it.parent.IsValid()) {
            std::vector<UID>* siblings = nil;
            if (SpreadLayerRec* sl = Find(d->spreadLayerRecs, it.parent))
                siblings = &sl->children;
            else if (ItemRec* p = Find(d->itemRecs, it.parent))
                siblings = &p->children;
            if (!siblings || std::count(siblings->begin(), siblings->end(), self) != 1) return false;
        }
        for (UID c : it.children) {
            ItemRec* ch = Find(d->itemRecs, c);
            if (!ch || ch->parent != self) return false;
        }
        // no cycles: the parent chain ends within the number of items
        UID p = it.parent;
        size_t steps = 0;
        while (p.IsValid() && has(d->itemRecs, p)) {
            if (++steps > d->itemRecs.size()) return false;
            p = Find(d->itemRecs, p)->parent;
        }
        if ((it.kind == kGroupItem) != (d->db->GetClass(self) == kGroupItemBoss)) return false;
        if ((it.kind == kImageItem) != (d->db->GetClass(self) == kImageItemBoss)) return false;
        if (!optional(d->strokeStyleRecs, it.strokeType) || !optional(d->colorRecs, it.strokeColor) ||
            !optional(d->colorRecs, it.fillColor) || !optional(d->objectStyleRecs, it.objectStyle))
            return false;
        if ((it.content == kContentText) != it.story.IsValid()) return false;
        if (it.story.IsValid()) {
            StoryRec* s = Find(d->storyRecs, it.story);
            if (!s || std::count(s->frames.begin(), s->frames.end(), self) != 1) return false;
        }
        if (it.link.IsValid()) {
            LinkRec* l = Find(d->linkRecs, it.link);
            if (!l || l->item != self) return false;
        }
        if (!optional(d->itemRecs, it.overriddenMasterItem) || !optional(d->pageRecs, it.overridePage)) return false;
    }
    for (const auto& e : d->storyRecs)
        for (UID f : e.second.frames) {
            ItemRec* it = Find(d->itemRecs, f);
            if (!it || it->story != UID(e.first)) return false;
        }
    if (d->stories.size() != d->storyRecs.size() || d->links.size() != d->linkRecs.size()) return false;
    for (UID s : d->stories)
        if (!has(d->storyRecs, s)) return false;
    for (UID l : d->links)
        if (!has(d->linkRecs, l)) return false;
    for (const auto& e : d->linkRecs) {
        ItemRec* it = Find(d->itemRecs, e.second.item);
        if (!it || it->link != UID(e.first)) return false;
    }
    // sections
    if (d->sections.empty() || d->sections.size() != d->sectionRecs.size()) return false;
    for (UID s : d->sections) {
        SectionInfo* info = Find(d->sectionRecs, s);
        if (!info) return false;
        PageRec* p = Find(d->pageRecs, info->startPage);
        if (!p || Find(d->spreadRecs, p->spread)->master) return false;
    }
    if (!optional(d->pageRecs, d->currentPage)) return false;
    return true;
}

bool ReadDoc(const json& j, Doc* d) {
    Reader r;
    const json& objects = r.Get(j, "objects");
    if (!r.ok || !objects.is_array()) return false;
    // every object first, with its class; plug-in data once all exist
    std::vector<IDataBase::ObjectImage> images;
    for (const json& o : objects) {
        uint32 uid = r.U32(r.Get(o, "uid")), cls = r.U32(r.Get(o, "class"));
        if (!r.ok || uid == 0) return false;
        IDataBase::ObjectImage img{UID(uid), ClassID(cls), {}};
        const json& data = r.Get(o, "data");
        if (!data.is_array()) return false;
        for (const json& e : data) {
            uint32 impl = r.U32(r.Get(e, "impl"));
            const json& bytes = r.Get(e, "bytes");
            std::vector<uint8> raw;
            if (!r.ok || !bytes.is_string() || !DecodeBase64(bytes.get_ref<const std::string&>(), &raw)) return false;
            img.data.emplace_back(ImplementationID(impl), raw);
        }
        if (UID(uid) == d->root) {
            if (ClassID(cls) != kDocBoss) return false;
        } else if (!NewObjectAt(d, UID(uid), ClassID(cls))) {
            return false;  // a UID twice, or a class this host does not know
        }
        images.push_back(img);
    }
    auto classIs = [&](uint32 uid, ClassID cls) { return d->db->GetClass(UID(uid)) == cls; };
    const json& doc = r.Get(j, "document");
    d->spreads = r.Uids(doc, "spreads");
    d->masters = r.Uids(doc, "masters");
    d->layers = r.Uids(doc, "layers");
    d->sections = r.Uids(doc, "sections");
    d->swatches = r.Uids(doc, "swatches");
    d->colors = r.Uids(doc, "colors");
    d->strokeStyles = r.Uids(doc, "strokeStyles");
    d->objectStyles = r.Uids(doc, "objectStyles");
    d->stories = r.Uids(doc, "stories");
    d->links = r.Uids(doc, "links");
    d->activeLayer = r.Uid(doc, "activeLayer");
    d->currentPage = r.Uid(doc, "currentPage");
    d->labels = r.Labels(doc, "labels");
    ReadPrefs(r, r.Get(doc, "preferences"), d);
    bool classesOK = true;
    auto expect = [&](uint32 uid, ClassID cls) {
        if (!classIs(uid, cls)) classesOK = false;
    };
    r.Records(j, "spreads", [&](uint32 uid, const json& o) {
        SpreadRec s;
        s.master = r.Bool(o, "master");
        expect(uid, s.master ? kMasterPagesBoss : kSpreadBoss);
        s.prefix = r.Str(o, "prefix");
        s.baseName = r.Str(o, "baseName");
        s.pages = r.Uids(o, "pages");
        s.spreadLayers = r.Uids(o, "spreadLayers");
        const json& t = r.Get(o, "transition");
        s.transition.classID = ClassID(r.U32(r.Get(t, "class")));
        s.transition.direction = r.U32(r.Get(t, "direction"));
        s.transition.speed = r.U32(r.Get(t, "speed"));
        d->spreadRecs[uid] = s;
    });
    r.Records(j, "pages", [&](uint32 uid, const json& o) {
        expect(uid, kPageBoss);
        PageRec p;
        p.spread = r.Uid(o, "spread");
        p.width = r.Real(o, "width");
        p.height = r.Real(o, "height");
        r.Reals(o, "margins", p.margins, 4);
        p.master = r.Uid(o, "master");
        p.labels = r.Labels(o, "labels");
        d->pageRecs[uid] = p;
    });
    r.Records(j, "layers", [&](uint32 uid, const json& o) {
        expect(uid, kDocumentLayerBoss);
        LayerRec l;
        l.name = r.Str(o, "name");
        l.visible = r.Bool(o, "visible");
        l.locked = r.Bool(o, "locked");
        l.printable = r.Bool(o, "printable");
        l.pagesLayer = r.Bool(o, "pagesLayer") != 0;
        d->layerRecs[uid] = l;
    });
    r.Records(j, "spreadLayers", [&](uint32 uid, const json& o) {
        expect(uid, kSpreadLayerBoss);
        SpreadLayerRec s;
        s.spread = r.Uid(o, "spread");
        s.layer = r.Uid(o, "layer");
        s.children = r.Uids(o, "children");
        s.guides = r.Uids(o, "guides");
        d->spreadLayerRecs[uid] = s;
    });
    r.Records(j, "guides", [&](uint32 uid, const json& o) {
        expect(uid, kGuideItemBoss);
        GuideRec g;
        g.spreadLayer = r.Uid(o, "spreadLayer");
        g.data.horizontal = r.Bool(o, "horizontal");
        g.data.position = r.Real(o, "position");
        g.data.page = r.Uid(o, "page");
        g.data.value1 = r.Int(o, "value1");
        g.data.viewThreshold = r.Real(o, "viewThreshold");
        g.data.value2 = r.Int(o, "value2");
        g.data.value3 = r.Int(o, "value3");
        d->guideRecs[uid] = g;
    });
    r.Records(j, "items", [&](uint32 uid, const json& o) {
        ClassID cls = d->db->GetClass(UID(uid));
        if (cls != kSplineItemBoss && cls != kGroupItemBoss && cls != kImageItemBoss) classesOK = false;
        ItemRec it;
        if (!ReadItem(r, o, &it)) r.ok = false;
        d->itemRecs[uid] = it;
    });
    r.Records(j, "colors", [&](uint32 uid, const json& o) {
        expect(uid, kColorBoss);
        ColorRec c;
        c.name = r.Str(o, "name");
        c.space = r.Int(o, "space");
        const json& comps = r.Get(o, "components");
        if (!comps.is_array())
            r.ok = false;
        else
            for (const json& v : comps) c.comps.push_back(r.Real(v));
        c.inList = r.Bool(o, "inList") != 0;
        d->colorRecs[uid] = c;
    });
    r.Records(j, "strokeStyles", [&](uint32 uid, const json& o) {
        expect(uid, kStrokeStyleBoss);
        d->strokeStyleRecs[uid] = NamedRec{r.Str(o)};
    });
    r.Records(j, "objectStyles", [&](uint32 uid, const json& o) {
        expect(uid, kObjectStyleBoss);
        d->objectStyleRecs[uid] = NamedRec{r.Str(o)};
    });
    r.Records(j, "stories", [&](uint32 uid, const json& o) {
        expect(uid, kTextStoryBoss);
        d->storyRecs[uid] = StoryRec{r.Uids(o, "frames")};
    });
    r.Records(j, "links", [&](uint32 uid, const json& o) {
        expect(uid, kLinkBoss);
        LinkRec l;
        const json& uri = r.Get(o, "uri");
        if (!uri.is_string())
            r.ok = false;
        else
            l.uri = URI(uri.get<std::string>());
        int state = r.Int(o, "state");
        if (state != kLinkNormal && state != kLinkMissing) r.ok = false;
        l.state = static_cast<LinkState>(state);
        l.item = r.Uid(o, "item");
        d->linkRecs[uid] = l;
    });
    r.Records(j, "sections", [&](uint32 uid, const json& o) {
        expect(uid, kSectionBoss);
        SectionInfo s;
        s.startPage = r.Uid(o, "startPage");
        s.startNumber = r.Int(o, "startNumber");
        s.continueNumbering = r.Bool(o, "continue");
        s.prefix = r.Str(o, "prefix");
        s.includePrefix = r.Bool(o, "includePrefix");
        s.style = r.Int(o, "style");
        d->sectionRecs[uid] = s;
    });
    if (!r.ok || !classesOK) return false;
    // every object of the database has its record (besides the root)
    size_t records = 1 + d->spreadRecs.size() + d->pageRecs.size() + d->layerRecs.size() + d->spreadLayerRecs.size() +
                     d->guideRecs.size() + d->itemRecs.size() + d->colorRecs.size() + d->strokeStyleRecs.size() +
                     d->objectStyleRecs.size() + d->storyRecs.size() + d->linkRecs.size() + d->sectionRecs.size();
    // objects that a module keeps (its own classes) have no record here
    size_t moduleObjects = 0;
    for (UID u : d->db->GetUIDs())
        for (IDocumentModule* m : HostDocumentFile::GetModules())
            if (m->OwnsObjectClass(d->db->GetClass(u))) {
                ++moduleObjects;
                break;
            }
    if (records + moduleObjects != d->db->GetUIDs().size()) return false;
    if (!CheckIntegrity(d)) return false;
    RebuildNameIndexes(d);
    if (!ReadXMLStructure(d, r.Get(j, "xml")) || !r.ok) return false;
    for (UID s : d->spreads) LayoutSpread(d, s);
    for (UID s : d->masters) LayoutSpread(d, s);
    for (const auto& img : images) d->db->ReadImage(img);
    const json& modules = r.Get(j, "modules");
    if (!modules.is_object()) return false;
    for (IDocumentModule* m : HostDocumentFile::GetModules()) {
        auto it = modules.find(m->GetSectionName());
        if (it != modules.end() && !m->ReadSection(DocRef(d), DocumentSectionReader{*it})) return false;
    }
    return true;
}

bool ParseFile(const IDFile& file, json* j, ErrorCode* error, const char* format) {
    std::string text;
    const ErrorCode read = ReadWholeFile(file.GetPath(), &text, HostDocumentFile::GetFileSizeLimit());
    if (read != kSuccess) {
        *error = read;
        return false;
    }
    *j = json::parse(text, nullptr, false);
    if (j->is_discarded() || !j->is_object()) {
        *error = kNotADocumentError;
        return false;
    }
    auto f = j->find("format");
    auto v = j->find("version");
    if (f == j->end() || !f->is_string() || f->get_ref<const std::string&>() != format || v == j->end() ||
        !v->is_number_integer()) {
        *error = kNotADocumentError;
        return false;
    }
    if (v->get<int64>() > HostDocumentFile::kVersion) {
        *error = kDocumentVersionError;
        return false;
    }
    if (v->get<int64>() < 1) {
        *error = kNotADocumentError;
        return false;
    }
    return true;
}

}  // namespace

namespace docmodel {

std::string CanonicalPath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) return path;
    return p.lexically_normal().string();
}

ErrorCode ReadWholeFile(const std::string& path, std::string* text, int64 limitBytes) {
    bool16 regular = kTrue;
    std::unique_ptr<FILE, int (*)(FILE*)> in(FileUtils::OpenRegularFile(IDFile(path), &regular), &std::fclose);
    if (!in) return regular ? ErrorCode(kFileNotFoundError) : ErrorCode(kNotARegularFileError);
    struct stat info;
    if (::fstat(::fileno(in.get()), &info) != 0) return kFileNotFoundError;
    if (info.st_size > limitBytes) return kFileTooLargeError;
    // Read at most one byte past the limit: a file that grew meanwhile is
    // refused too.
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
        if (static_cast<int64>(bytes.size() + n) > limitBytes) return kFileTooLargeError;
        bytes.append(buffer, n);
    }
    if (std::ferror(in.get())) return kFileNotFoundError;
    *text = std::move(bytes);
    return kSuccess;
}

namespace {
// Writes the file through a temporary file beside it, renamed over it when complete.
bool WriteThrough(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        write(out);
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (!FileUtils::RenameFile(IDFile(tmp), IDFile(path))) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// The JSON indented by one tab a level, streamed into the file: no text of
// the whole file is held in memory. The document's page items are written
// one at a time into its empty "items" object, so their JSON is not held
// all at once either.
void StreamJSON(std::ostream& out, const json& j, unsigned int indent) {
    nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char>(out), '\t',
                                              json::error_handler_t::replace);
    writer.dump(j, true, false, 1, indent);
}

// The document's XML structure as the member "xml" holds it, made and
// written one node at a time.
void StreamXMLStructure(std::ostream& out, Doc* d) {
    json head = json::object();
    if (!WriteXMLStructureNodes(d, &head, nullptr)) {
        out << "{}";
        return;
    }
    // members in key order: next, nodes, root
    out << "{\n\t\t\"next\": ";
    StreamJSON(out, head["next"], 2);
    out << ",\n\t\t\"nodes\": ";
    bool first = true;
    WriteXMLStructureNodes(d, &head, [&](json&& node) {
        out << (first ? "[\n" : ",\n") << "\t\t\t";
        first = false;
        StreamJSON(out, node, 3);
    });
    out << (first ? "[]" : "\n\t\t]") << ",\n\t\t\"root\": ";
    StreamJSON(out, head["root"], 2);
    out << "\n\t}";
}

bool WriteJSONFile(const std::string& path, const json& j, Doc* itemsOf = nil) {
    return WriteThrough(path, [&](std::ostream& out) {
        if (!itemsOf) {
            StreamJSON(out, j, 0);
            return;
        }
        out << "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            out << (first ? "" : ",\n") << "\t";
            first = false;
            StreamJSON(out, json(it.key()), 1);
            out << ": ";
            if (it.key() == "xml") {
                StreamXMLStructure(out, itemsOf);
                continue;
            }
            if (it.key() != "items") {
                StreamJSON(out, it.value(), 1);
                continue;
            }
            out << "{";
            bool firstItem = true;
            for (const auto& e : itemsOf->itemRecs) {
                out << (firstItem ? "\n" : ",\n") << "\t\t\"" << e.first << "\": ";
                firstItem = false;
                StreamJSON(out, WriteItem(e.second), 2);
            }
            out << (firstItem ? "}" : "\n\t}");
        }
        out << "\n}";
    });
}
}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& text) {
    return WriteThrough(path,
                        [&](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
}

ErrorCode WriteDocumentFile(Doc* d, const IDFile& file) {
    if (!d || file.IsEmpty()) return kFileWriteError;
    return WriteJSONFile(file.GetPath(), WriteDoc(d), d) ? ErrorCode(kSuccess) : ErrorCode(kFileWriteError);
}

Doc* ReadDocumentFile(const IDFile& file, ErrorCode* error) {
    json j;
    if (!ParseFile(file, &j, error, HostDocumentFile::kDocumentFormat)) return nil;
    Reader r;
    PMString name = r.Str(j, "name");
    uint32 root = r.U32(r.Get(j, "root"));
    if (!r.ok || root == 0) {
        *error = kNotADocumentError;
        return nil;
    }
    // the root takes its saved UID: make the store by hand
    auto holder = std::make_unique<Doc>();
    Doc* d = holder.get();
    d->db = std::make_unique<IDataBase>(name);
    d->name = FileUtils::GetFileName(file);
    d->db->SetName(d->name);
    d->root = UID(root);
    if (!d->db->NewUIDAt(d->root, kDocBoss)) {
        *error = kNotADocumentError;
        return nil;
    }
    d->db->SetRootUID(d->root);
    if (!AddDocStore(std::move(holder))) {
        *error = kNotADocumentError;
        return nil;
    }
    if (!ReadDoc(j, d)) {
        DestroyDoc(d);
        *error = kNotADocumentError;
        return nil;
    }
    PagesChanged(d);
    d->db->SetModified(kFalse);
    return d;
}

ErrorCode WriteBookFile(Doc* d, const IDFile& file) {
    if (!d || file.IsEmpty()) return kFileWriteError;
    json j;
    j["format"] = HostDocumentFile::kBookFormat;
    j["version"] = HostDocumentFile::kVersion;
    json docs = json::array();
    for (UID c : d->contents)
        if (IDFile* f = Find(d->contentRecs, c)) docs.push_back(f->GetPath());
    j["documents"] = std::move(docs);
    j["numbering"] = json{{"pageOrder", d->numbering.pageOrder},
                          {"insertBlankPage", d->numbering.insertBlankPage != 0},
                          {"autoUpdate", d->numbering.autoUpdate != 0}};
    return WriteJSONFile(file.GetPath(), j) ? ErrorCode(kSuccess) : ErrorCode(kFileWriteError);
}

Doc* ReadBookFile(const IDFile& file, ErrorCode* error) {
    json j;
    if (!ParseFile(file, &j, error, HostDocumentFile::kBookFormat)) return nil;
    Reader r;
    const json& docs = r.Get(j, "documents");
    const json& numbering = r.Get(j, "numbering");
    BookNumberingOptions opts;
    opts.pageOrder = r.Int(numbering, "pageOrder");
    opts.insertBlankPage = r.Bool(numbering, "insertBlankPage");
    opts.autoUpdate = r.Bool(numbering, "autoUpdate");
    std::vector<std::string> files;
    if (docs.is_array())
        for (const json& f : docs) {
            if (!f.is_string())
                r.ok = false;
            else
                files.push_back(f.get<std::string>());
        }
    else
        r.ok = false;
    if (!r.ok) {
        *error = kNotADocumentError;
        return nil;
    }
    Doc* d = NewDocStore(true, FileUtils::GetFileName(file));
    if (!d) {
        *error = kFailure;
        return nil;
    }
    d->numbering = opts;
    for (const std::string& f : files) {
        UID c = NewObject(d, kBookContentBoss);
        d->contentRecs[c.Get()] = IDFile(f);
        d->contents.push_back(c);
    }
    d->db->SetModified(kFalse);
    return d;
}

}  // namespace docmodel

// ---------------------------------------------------------------- modules

namespace HostDocumentFile {

namespace {
int64 gFileSizeLimit = kDefaultFileSizeLimit;

std::vector<IDocumentModule*>& Modules() {
    static std::vector<IDocumentModule*> m;
    return m;
}
bool16 HasFormat(const IDFile& file, const char* format) {
    json j;
    ErrorCode e = kSuccess;
    return ParseFile(file, &j, &e, format) ? kTrue : kFalse;
}
}  // namespace

void SetFileSizeLimit(int64 bytes) { gFileSizeLimit = bytes > 0 ? bytes : kDefaultFileSizeLimit; }
int64 GetFileSizeLimit() { return gFileSizeLimit; }

void RegisterModule(IDocumentModule* module) {
    if (!module) return;
    for (IDocumentModule* m : Modules())
        if (m == module) return;
    Modules().push_back(module);
}

const std::vector<IDocumentModule*>& GetModules() { return Modules(); }

bool16 IsDocumentFile(const IDFile& file) { return HasFormat(file, kDocumentFormat); }
bool16 IsBookFile(const IDFile& file) { return HasFormat(file, kBookFormat); }

}  // namespace HostDocumentFile
