// The two seconds in which a window that was asked to close stays out of
// its client's list, and is not asked again.
#include <gtest/gtest.h>

#include "CloseHolds.h"

using kits::BridgedClient;
using kits::BridgedWindow;
using kits::CloseHolds;
using kits::DisplaySnapshot;

namespace {

std::shared_ptr<const DisplaySnapshot>
OneClient(std::vector<uint32> windows)
{
	auto client = std::make_shared<BridgedClient>();
	client->key = 7;
	for (uint32 id : windows) {
		BridgedWindow window;
		window.window = id;
		client->windows.push_back(window);
	}
	auto snapshot = std::make_shared<DisplaySnapshot>();
	snapshot->clients.push_back(client);
	return snapshot;
}

std::vector<uint32>
Listed(const std::shared_ptr<const DisplaySnapshot>& snapshot)
{
	std::vector<uint32> ids;
	for (const BridgedWindow& window : snapshot->clients[0]->windows)
		ids.push_back(window.window);
	return ids;
}

}	// namespace


TEST(CloseHolds, HeldWindowIsOutForTwoSecondsThenBackAtItsPlace)
{
	auto full = OneClient({ 1, 2, 3 });
	CloseHolds holds;
	const bigtime_t start = 1000000;
	ASSERT_TRUE(holds.Hold(2, start));
	EXPECT_EQ(Listed(holds.Compose(full, start)), (std::vector<uint32>{ 1, 3 }));
	// Untouched clients are shared, changed ones are new objects.
	EXPECT_NE(holds.Compose(full, start)->clients[0], full->clients[0]);

	// Not asked again within the time.
	EXPECT_FALSE(holds.Hold(2, start + CloseHolds::kHoldTime - 1));
	EXPECT_EQ(holds.NextRelease(), start + CloseHolds::kHoldTime);
	EXPECT_FALSE(holds.Release(start + CloseHolds::kHoldTime - 1));

	EXPECT_TRUE(holds.Release(start + CloseHolds::kHoldTime));
	EXPECT_TRUE(holds.IsEmpty());
	auto back = holds.Compose(full, start + CloseHolds::kHoldTime);
	EXPECT_EQ(Listed(back), (std::vector<uint32>{ 1, 2, 3 }));
	EXPECT_EQ(back->clients[0], full->clients[0]);
	EXPECT_TRUE(holds.Hold(2, start + CloseHolds::kHoldTime));
}


TEST(CloseHolds, ADestroyedWindowIsLetGoAndItsIdIsNewAgain)
{
	auto full = OneClient({ 1, 2 });
	CloseHolds holds;
	ASSERT_TRUE(holds.Hold(2, 0));
	holds.Forget(2);
	EXPECT_EQ(Listed(holds.Compose(full, 1)), (std::vector<uint32>{ 1, 2 }));
	EXPECT_TRUE(holds.Hold(2, 1));
}
