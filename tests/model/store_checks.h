// The model store's invariants, computed a second way, and a fixture with a store and a
// temporary folder.
#pragma once

#include "model/model_store.h"
#include "platform/recording_ui.h"
#include "stl_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kelto::test {

// Recomputes the store's totals and bounds from its per-file fields, so a store that reports its
// own summaries wrongly fails even when each field looks plausible.
inline void expect_store_invariants(const ModelStore& store) {
    std::int64_t sum = 0;
    for (int i = 0; i < store.file_count; ++i)
        sum += store.facet_counts[static_cast<std::size_t>(i)];
    EXPECT_EQ(store.total_facets, sum);
    const auto total = store.keep_facets ? static_cast<std::size_t>(store.total_facets) : 0;
    // Kept facets take 18 entries each (3 facets give 54); with keep_facets off the buffer must be
    // empty.
    EXPECT_EQ(store.facets.size(), 18 * total);
    for (int i = 0; i < MAX_FILES; ++i)
        EXPECT_EQ(store.file_selected[static_cast<std::size_t>(i)], i < store.file_count)
            << "file " << i;
    // Every loaded file is selected, so the selection's bounds must equal the whole model's.
    EXPECT_EQ(store.all_min, store.sel_min);
    EXPECT_EQ(store.all_max, store.sel_max);
    EXPECT_EQ(store.all_centre, store.sel_centre);
    EXPECT_EQ(store.all_size, store.sel_size);
    EXPECT_EQ(store.all_max_size, store.sel_max_size);
}

class StoreTest : public ::testing::Test {
protected:
    // Each test ends with this check.
    void TearDown() override { expect_store_invariants(store); }

    TempDir dir;
    RecordingUi ui;
    // Declared after ui so that ui exists when the store is built with it.
    ModelStore store{ui};
};

}  // namespace kelto::test
