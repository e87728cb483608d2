// The identification colours of a facet, from its number k within its file (each byte / 255,
// as an 8-bit colour channel stores it): pick A carries bytes 3, 2 and 1 of k in red, green and
// blue, pick B byte 0 in red. A facet's number is its vertex number / 3 plus the draw's first
// instance, because every file is drawn from its own first facet (and a piece of a file cut over
// several buffers names its first facet's number as the first instance).
vec3 pick_colour_a(uint k) {
    return vec3(float((k >> 24) & 255u), float((k >> 16) & 255u), float((k >> 8) & 255u)) / 255.0;
}

float pick_colour_b(uint k) {
    return float(k & 255u) / 255.0;
}
