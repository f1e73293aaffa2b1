// Writes lapdata/trigtable.inc, the sin and cos table of the trig kernels:
//   build/tools/gentrigtable > lapdata/trigtable.inc
// Entry i holds sin and cos of i/128 for i = 0 to 102 (up to 0.8), each as
// {hi, lo, top, mid}: hi the value rounded to extended, lo the rest rounded
// to double, top hi rounded to 32 significant bits and mid = hi - top, exact
// in double, so that products with top are exact.
#include <mpfr.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kEntries = 103;
constexpr int kColumnLimit = 100;

struct Value {
    long double hi;
    double lo, top, mid;
};

std::string Text(const char* format, auto value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// f(i/128) at 256 bits, split as above.
Value Evaluate(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), int i) {
    mpfr_t x, exact, hi, rest, top;
    mpfr_inits2(256, x, exact, rest, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(hi, 64);
    mpfr_init2(top, 32);
    mpfr_set_si_2exp(x, i, -7, MPFR_RNDN);  // exact
    f(exact, x, MPFR_RNDN);
    mpfr_set(hi, exact, MPFR_RNDN);
    mpfr_sub(rest, exact, hi, MPFR_RNDN);  // exact at 256 bits
    mpfr_set(top, hi, MPFR_RNDN);
    Value v;
    v.hi = mpfr_get_ld(hi, MPFR_RNDN);
    v.lo = mpfr_get_d(rest, MPFR_RNDN);
    v.top = mpfr_get_d(top, MPFR_RNDN);
    const long double mid = v.hi - static_cast<long double>(v.top);  // exact: both on 64 bits
    v.mid = static_cast<double>(mid);
    if (static_cast<long double>(v.mid) != mid) {
        std::fprintf(stderr, "gentrigtable: hi - top of entry %d is no double\n", i);
        std::exit(1);
    }
    mpfr_clears(x, exact, hi, rest, top, static_cast<mpfr_ptr>(nullptr));
    return v;
}

std::string Braced(const Value& v) {
    return "{" + Text("%La", v.hi) + "L, " + Text("%a", v.lo) + ", " + Text("%a", v.top) + ", " +
           Text("%a", v.mid) + "}";
}

}  // namespace

int main() {
    std::printf("// Written by tools/gentrigtable.cpp, not by hand: sin and cos of i/128.\n");
    // Laid out as clang-format lays out the initializer, which it cannot see here.
    std::printf("// clang-format off\n");
    for (int i = 0; i < kEntries; ++i) {
        const std::string sin = Braced(Evaluate(mpfr_sin, i));
        const std::string cos = Braced(Evaluate(mpfr_cos, i));
        const std::string line = "    {{" + sin + ", " + cos + "}},";
        if (static_cast<int>(line.size()) <= kColumnLimit)
            std::printf("%s\n", line.c_str());
        else
            std::printf("    {{%s,\n      %s}},\n", sin.c_str(), cos.c_str());
    }
    return 0;
}
