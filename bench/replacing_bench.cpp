// The host library's own calls of the safe write, without the syncs (whose
// cost is the disk's, measured by bench_publish_bench) and in a folder in
// memory (/dev/shm, where there is one), so that the disk's writeback does
// not weigh on the renames: small files written
// through FileUtils::ReplacingFile, each replaced at once (plain) or held in
// a group and placed together (held, as a Book's documents are), 1,000 and
// 10,000 of them. Prints the cost per held file at 10,000 over that at
// 1,000 (goal: at most 1.3: taking and giving back a note costs the same
// for the 10,000th file), held over plain at 10,000 (goal: at most 1.3),
// and the heap a held file and a note take.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ReplacingFile.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kBytes(2048, 'd');

size_t HeapInUse() { return mallinfo2().uordblks; }

std::vector<std::string> Targets(const std::string& folder, int count) {
    std::vector<std::string> targets;
    for (int i = 0; i < count; ++i) targets.push_back(folder + "/document" + std::to_string(i) + ".indd");
    return targets;
}

bool Write(const std::string& target) {
    FileUtils::ReplacingFile file(target);
    return file.Write(kBytes.data(), kBytes.size()) && file.Commit();
}

// Seconds per file of writing the targets, each replaced at once.
double Plain(const std::vector<std::string>& targets) {
    const Clock::time_point start = Clock::now();
    for (const std::string& target : targets)
        if (!Write(target)) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(targets.size());
}

// Seconds per file of writing the targets held in a group, one in ten
// discarded again, and placing the group; *heap the heap a held file took.
double Held(const std::vector<std::string>& targets, double* heap) {
    const Clock::time_point start = Clock::now();
    FileUtils::HeldReplacements group;
    const size_t before = HeapInUse();
    {
        FileUtils::HoldingReplacements holding(group);
        for (const std::string& target : targets)
            if (!Write(target)) return -1;
    }
    *heap = static_cast<double>(HeapInUse() - before) / static_cast<double>(targets.size());
    for (size_t i = 0; i < targets.size(); i += 10) group.Discard(targets[i]);
    if (!group.PlaceAll()) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(targets.size());
}

// The heap a note of each target takes, all of them taken at once.
double NoteHeap(const std::vector<std::string>& targets) {
    std::vector<FileUtils::TemporaryFileNote> notes;
    notes.reserve(targets.size());
    const size_t before = HeapInUse();
    for (const std::string& target : targets) notes.emplace_back(target);
    return static_cast<double>(HeapInUse() - before) / static_cast<double>(targets.size());
}

}  // namespace

int main() {
    char folder[] = "/dev/shm/zx-replacing-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::snprintf(folder, sizeof folder, "/tmp/zx-replacing-XXXXXX");
        if (!::mkdtemp(folder)) return 1;
    }
    FileUtils::SetDurableReplacement(false);
    struct Cost {
        double plain = 1e9, held = 1e9, heldHeap = 0, noteHeap = 0;
    };
    Cost costs[2];
    const int counts[2] = {1000, 10000};
    for (int round = 0; round < 5; ++round) {
        for (int n = 0; n < 2; ++n) {
            const std::vector<std::string> targets = Targets(folder, counts[n]);
            double heap = 0;
            const double plain = Plain(targets);
            const double held = Held(targets, &heap);
            if (plain < 0 || held < 0) {
                std::fprintf(stderr, "a write failed\n");
                return 1;
            }
            costs[n].plain = std::min(costs[n].plain, plain);
            costs[n].held = std::min(costs[n].held, held);
            costs[n].heldHeap = heap;
            costs[n].noteHeap = NoteHeap(targets);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    for (int n = 0; n < 2; ++n)
        std::printf("%6d files: plain %.1f us a file, held %.1f us a file; heap %.0f bytes a held file, %.0f a note\n",
                    counts[n], costs[n].plain * 1e6, costs[n].held * 1e6, costs[n].heldHeap, costs[n].noteHeap);
    std::printf("held writes, cost per file at 10,000 / at 1,000: %.2f (goal: at most 1.3)\n",
                costs[1].held / costs[0].held);
    std::printf("held writes / plain writes at 10,000: %.2f (goal: at most 1.3)\n", costs[1].held / costs[1].plain);
    std::printf("notes of 10,000 held files: %.2f MB (%.0f bytes a note)\n", costs[1].noteHeap * 10000 / 1e6,
                costs[1].noteHeap);
    return 0;
}
