// Wall thickness by ray casting: from sample points spread over every facet, a ray along the
// facet's inward normal to the first facet it meets; the distance is the wall's thickness there.
//
// Samples: a facet is cut into n × n equal triangles (n from its longest edge over the sample
// spacing, no more than its area asks for, so a long sliver is not cut; at least 1, at most
// `max_subdivision`) and sampled at each one's centroid, so a small facet is sampled at its
// centroid and a large one across its area; every sample carries an equal share of its facet's
// area. The spacing grows while the samples would be more than `max_samples` (or the facets). The inward normal is the one of the facet's corners (their
// order, as the file gives them), not the stored normal, so files without stored normals work.
// A sample is unmeasured when its ray leaves the part (meets nothing, or first meets a facet
// from its outside, as a ray from a part with the wrong way round or an open mesh does), or when
// its facet has a corner beyond 1e18 (the ray caster's reach); its area is unmeasured area. A
// facet with no area, or with a corner that is not a finite number, has no area to count.
// Statistics (min, median, max, the area thinner than a limit) are weighted by area and taken
// over the measured area; with nothing measured they are NaN (the area thinner than any limit 0).
// Limits: pure logic, no toolkit, no GPU. Rays are cast with Embree on every core; the result
// does not depend on their number. Facets with a corner that is not finite are not hit.
#pragma once

#include <cstdint>
#include <vector>

namespace kelto {

struct ThicknessOptions {
    double spacing = 0.0;      // sample spacing in model units; 0: the part's largest extent / 256
    int max_subdivision = 64;  // at most this many pieces along a facet's edge (its square samples)
    std::int64_t max_samples = 1 << 24;  // the spacing grows until the samples fit into this
};

struct ThicknessReport {
    std::vector<float> per_facet;  // area-weighted mean over the facet's measured samples; NaN where unmeasured
    double min = 0.0, median = 0.0, max = 0.0;  // over the measured area; NaN when none
    double total_area = 0.0;                    // every facet's area
    double unmeasured_area = 0.0;               // the area whose rays left the part, or could not be cast
    // The measured samples: thickness ascending, and the area up to and including each one.
    std::vector<float> sample_thickness;
    std::vector<double> cumulative_area;

    // The measured area thinner than `limit` (strictly).
    double area_thinner_than(double limit) const;
    double measured_area() const { return cumulative_area.empty() ? 0.0 : cumulative_area.back(); }
};

// `facet_count` facets of 18 floats each (per corner x, y, z, nx, ny, nz), as the model store
// keeps them.
ThicknessReport measure_thickness(const float* facets, std::int64_t facet_count,
                                  const ThicknessOptions& options = {});

}  // namespace kelto
