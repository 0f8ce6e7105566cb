// Image frames, anchored frames and tables at scale: documents of 20 and
// 200 pages, each page with four image frames (four image files shared by
// all pages), a text frame with two anchored frames and a text frame with
// a 10 x 10 table (one header row, a short text in every cell). Reports the time, the cost per
// page (the cost per page at 200 over that at 20 should be at most 1.3),
// the process's peak memory, and the image headers read per run (one per
// file, whatever the page count).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include "DocumentModel.h"
#include "Links.h"
#include "ScaleReport.h"
#include "TDocumentBuilder.h"
#include "Tables.h"

namespace {

// A PNG signature with its header chunk: enough for the host to size it.
void WritePng(const std::string& path, uint32_t w, uint32_t h) {
    const unsigned char head[] = {0x89,
                                  'P',
                                  'N',
                                  'G',
                                  0x0D,
                                  0x0A,
                                  0x1A,
                                  0x0A,
                                  0,
                                  0,
                                  0,
                                  13,
                                  'I',
                                  'H',
                                  'D',
                                  'R',
                                  static_cast<unsigned char>(w >> 24),
                                  static_cast<unsigned char>(w >> 16),
                                  static_cast<unsigned char>(w >> 8),
                                  static_cast<unsigned char>(w),
                                  static_cast<unsigned char>(h >> 24),
                                  static_cast<unsigned char>(h >> 16),
                                  static_cast<unsigned char>(h >> 8),
                                  static_cast<unsigned char>(h)};
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(head), sizeof head);
}

// A 10 x 10 table with one header row and a short text in every cell.
std::string Table() {
    std::string xml = "<Table HeaderRows='1' TableStyle='Grid' RepeatHeader='OncePerPage'>";
    for (int r = 0; r < 10; ++r) {
        xml += "<Row RowHeight='AtLeast' RowMin='12'>";
        for (int c = 0; c < 10; ++c)
            xml += "<Cell CellStyle='Body' ColWidth='48'><ParagraphStyle>r" + std::to_string(r) + "c" +
                   std::to_string(c) + "</ParagraphStyle></Cell>";
        xml += "</Row>";
    }
    return xml + "</Table>";
}

std::string Page(int64_t index) {
    std::string xml = "<Page QuorvaneID='p" + std::to_string(index) + "'>";
    for (int i = 0; i < 4; ++i)
        xml += "<ImageFrame Z-Index='" + std::to_string(i) + "' X='" + std::to_string(40 + i * 60) +
               "' Y='100' Width='50' Height='50' Scaling='Fit Content Proportionally' ReferencePoint='Center'>"
               "<Image LowResSrc='img" +
               std::to_string(i) + ".png' X='25' Y='25' Width='50' Height='50'/></ImageFrame>";
    xml +=
        "<TextFrame Z-Index='5' X='200' Y='400' Width='300' Height='200'><ParagraphStyle>Text "
        "<Inline Type='Rectangle' Width='20' Height='20' Position='Custom'/> and "
        "<Inline Type='Text' Width='80' Height='30'><ParagraphStyle>inside</ParagraphStyle></Inline> end"
        "</ParagraphStyle></TextFrame>";
    xml += "<TextFrame Z-Index='6' X='300' Y='650' Width='500' Height='250'><ParagraphStyle>" + Table() +
           "</ParagraphStyle></TextFrame>";
    return xml + "</Page>";
}

std::string Project(int64_t pages) {
    std::string xml = "<Document><Pages>";
    for (int64_t i = 0; i < pages; ++i) xml += Page(i);
    return xml + "</Pages></Document>";
}

// The project folder with its four images written anew, so that each run
// reads their headers afresh.
std::string WriteProject() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zx-image-frames-bench-project";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 4; ++i) {
        const std::filesystem::path file = dir / ("img" + std::to_string(i) + ".png");
        WritePng(file.string(), 200 + i, 100 + i);
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now());
    }
    return dir.string();
}

void BM_ImagePages(benchmark::State& state) {
    const std::string xml = Project(state.range(0));
    int64 reads = 0, tables = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string folder = WriteProject();
        const UIDRef document = HostDocuments::NewDocument();
        HostXML::ImportXMLString(document, xml);
        const XMLReference root = HostXML::GetRootElement(document);
        const int64 before = HostImages::CountHeaderReads();
        state.ResumeTiming();
        TDocumentBuilder builder;
        builder.projectFolder = PMString(folder);
        builder.Build(document, root, 0);
        state.PauseTiming();
        reads = HostImages::CountHeaderReads() - before;
        tables = static_cast<int64>(HostTables::GetDocumentTables(document).size());
        HostDocuments::CloseDocument(document);
        state.ResumeTiming();
    }
    bench::SetCostPerUnit(state, "per_page");
    state.counters["header_reads"] = static_cast<double>(reads);
    state.counters["tables"] = static_cast<double>(tables);
}

BENCHMARK(BM_ImagePages)->Arg(20)->Arg(200)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunScaleBenchmarks(argc, argv, "zx-image-frames-bench", "per_page", "page");
}
