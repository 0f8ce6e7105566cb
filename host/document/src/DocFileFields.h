// The field tables of the document and book files (FieldTable.h): one per
// record, used by the writer, the reader and the dump. Internal to the
// host library.
#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "DocStore.h"
#include "FieldTable.h"
#include "Interactive.h"

// The document's preferences are written whole (every field, defaults
// too), as the document's own fields are.
template <>
inline constexpr bool hostfile::kMayLeaveOutDefaults<docmodel::DocPrefs> = false;

namespace docmodel {

// Script labels: {"keyed": {key: value, ...}, "plain": text}.
void WriteLabels(const LabelStore& labels, hostfile::JSONSink& out);
void ReadLabels(hostfile::FieldReader& r, hostfile::JSONValue value, LabelStore& labels);
// Whether both are written alike.
bool IsSameLabels(const LabelStore& a, const LabelStore& b);

extern const hostfile::FieldTable<PMPathPoint> kPathPointFields;
extern const hostfile::FieldTable<CornerData> kCornerFields;
extern const hostfile::FieldTable<TextWrapData> kWrapFields;
extern const hostfile::FieldTable<FittingOptions> kFittingFields;
extern const hostfile::FieldTable<ItemLooks> kItemLooksFields;
extern const hostfile::FieldTable<ItemRec> kItemFields;
// Changes the item's looks by change(looks): looks left written alike the
// defaults take no part of their own.
void ChangeLooks(ItemRec& r, const std::function<void(ItemLooks&)>& change);
extern const hostfile::FieldTable<PageTransition> kTransitionFields;
extern const hostfile::FieldTable<SpreadRec> kSpreadFields;
extern const hostfile::FieldTable<PageRec> kPageFields;
extern const hostfile::FieldTable<LayerRec> kLayerFields;
extern const hostfile::FieldTable<SpreadLayerRec> kSpreadLayerFields;
extern const hostfile::FieldTable<GuideData> kGuideDataFields;
extern const hostfile::FieldTable<GuideRec> kGuideFields;
extern const hostfile::FieldTable<ColorRec> kColorFields;
extern const hostfile::FieldTable<StoryRec> kStoryFields;
extern const hostfile::FieldTable<LinkRec> kLinkFields;
extern const hostfile::FieldTable<SectionInfo> kSectionFields;
extern const hostfile::FieldTable<PageSetupPrefs> kPageSetupFields;
extern const hostfile::FieldTable<TextPrefs> kTextPrefFields;
extern const hostfile::FieldTable<WatermarkPrefs> kWatermarkFields;
extern const hostfile::FieldTable<XMLImportPrefs> kXMLImportFields;
// "document": the lists, the active layer, the current page, labels and
// "preferences" (kPreferenceFields).
extern const hostfile::FieldTable<DocPrefs> kPreferenceFields;
extern const hostfile::FieldTable<Doc> kDocumentFields;
// A book's "numbering".
extern const hostfile::FieldTable<BookNumberingOptions> kNumberingFields;

// The "interactive" section (Interactive.cpp): a multi-state object's
// state (name and items), an item's animation and hyperlink, a script run.
using ObjectState = std::pair<PMString, std::vector<UID>>;
extern const hostfile::FieldTable<ObjectState> kObjectStateFields;
extern const hostfile::FieldTable<AnimationSettings> kAnimationFields;
extern const hostfile::FieldTable<PageItemHyperlink> kItemHyperlinkFields;
extern const hostfile::FieldTable<ScriptRun> kScriptRunFields;
// The fields of the document's "interactive" section that the dump shows
// (its page events, when it has some); an empty object for none.
nlohmann::json DumpInteractive(const UIDRef& document);

}  // namespace docmodel
