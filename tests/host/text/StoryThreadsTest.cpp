// A thread read in place: what a view of a story's frames sees as frames
// are linked on, stories come and go around it and its story is joined away.
#include <string>
#include <vector>

#include "CaseName.h"
#include "TextTestSupport.h"

namespace {

class StoryThreadsTest : public TextTest {
public:
    // The frames of the view, read one by one.
    static std::vector<UID> Read(const HostStories::ThreadView& view) {
        std::vector<UID> out;
        for (int32 i = 0; i < view.Length(); ++i) out.push_back(view[i]);
        return out;
    }
    std::vector<UID> Copied(const UIDRef& story) const {
        const UIDList thread = HostStories::GetThread(story);
        std::vector<UID> out;
        for (int32 i = 0; i < thread.Length(); ++i) out.push_back(thread[i]);
        return out;
    }
};

TEST_F(StoryThreadsTest, AViewReadsTheThreadAsACopyDoes) {
    const UIDRef first = Frame(10, 10, 200, 100);
    const UIDRef second = Frame(10, 120, 200, 100);
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    const UIDRef story = StoryOf(first);
    const HostStories::ThreadView view(story);
    EXPECT_EQ(Copied(story), Read(view));
    EXPECT_EQ(Copied(story), view.GetFrames());
    EXPECT_EQ(2, view.Length());
    EXPECT_FALSE(view.IsEmpty());
    EXPECT_EQ(second, view.GetRef(1));
    // Outside the thread there is no frame.
    EXPECT_EQ(kInvalidUID, view[-1]);
    EXPECT_EQ(kInvalidUID, view[2]);
}

// Frames linked on after the view was made show in it, whether the joined
// story's record stood before or after the kept one's (the records shift as
// stories go), and so do stories made and joined between two reads.
struct LinkCase {
    const char* name;
    bool keptMadeFirst;  // the kept story made before the one joined onto it
};

class FramesLinkedOn : public StoryThreadsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(FramesLinkedOn, ShowInAViewMadeBefore) {
    const bool keptFirst = GetParam().keptMadeFirst;
    std::vector<UIDRef> made;
    for (int i = 0; i < 4; ++i) made.push_back(Frame(10, 10 + 110 * i, 200, 100));
    const UIDRef head = keptFirst ? made[0] : made[3];
    const HostStories::ThreadView view(StoryOf(head));
    ASSERT_EQ(1, view.Length());
    std::vector<UID> expected = {head.GetUID()};
    for (int i = 0; i < 3; ++i) {
        const UIDRef next = keptFirst ? made[static_cast<size_t>(i + 1)] : made[static_cast<size_t>(2 - i)];
        ASSERT_EQ(kSuccess, HostStories::LinkFrames(head, next));
        expected.push_back(next.GetUID());
        EXPECT_EQ(expected, Read(view)) << "after linking " << i + 1;
        // A story made after the read moves no frame of the thread.
        Frame(300, 10 + 110 * i, 100, 100);
        EXPECT_EQ(expected, Read(view)) << "after a new story " << i + 1;
    }
    EXPECT_EQ(Copied(StoryOf(head)), Read(view));
}

INSTANTIATE_TEST_SUITE_P(StoryThreads, FramesLinkedOn,
                         ::testing::Values(LinkCase{"OntoTheFirstStoryMade", true},
                                           LinkCase{"OntoTheLastStoryMade", false}),
                         CaseNameOf<&LinkCase::name>());

TEST_F(StoryThreadsTest, AViewOfAStoryJoinedAwayIsEmpty) {
    const UIDRef first = Frame(10, 10, 200, 100);
    const UIDRef second = Frame(10, 120, 200, 100);
    const HostStories::ThreadView joined(StoryOf(second));
    ASSERT_EQ(1, joined.Length());
    ASSERT_EQ(kSuccess, HostStories::LinkFrames(first, second));
    EXPECT_EQ(0, joined.Length());
    EXPECT_TRUE(joined.IsEmpty());
    EXPECT_EQ(kInvalidUID, joined[0]);
    EXPECT_TRUE(joined.GetFrames().empty());
    // Split again, the frame after the break has a story of its own.
    ASSERT_EQ(kSuccess, HostStories::UnlinkAfter(first));
    const HostStories::ThreadView kept(StoryOf(first));
    EXPECT_EQ(std::vector<UID>{first.GetUID()}, Read(kept));
}

TEST_F(StoryThreadsTest, AViewOfAnythingButAStoryIsEmpty) {
    const UIDRef frame = Frame(10, 10, 200, 100);
    EXPECT_EQ(0, HostStories::ThreadView(frame).Length());
    EXPECT_EQ(0, HostStories::ThreadView(fDoc).Length());
    EXPECT_EQ(0, HostStories::ThreadView(UIDRef()).Length());
    EXPECT_TRUE(HostStories::ThreadView(frame).GetFrames().empty());
}

}  // namespace
