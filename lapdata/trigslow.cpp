// The slow paths behind Cos and ArcCos where the fast path cannot decide the
// rounding: libquadmath's cosq and acosq (the same code under glibc and
// MinGW) with a generous error bound, and where even they cannot, an
// evaluation in double-__float128 arithmetic of about 220 bits. Rare on lap
// data; bench/trig_bench.cpp shows what they cost.
#include "lapdata/trig.h"

#include <quadmath.h>

#include <cmath>
#include <limits>

#include "lapdata/trigexact.h"

namespace trig_detail {
namespace {

// Double-__float128 arithmetic.
using DQ = Pair<Quad>;

DQ Add(DQ a, DQ b) {
    DQ s = TwoSum(a.hi, b.hi);
    const DQ t = TwoSum(a.lo, b.lo);
    s = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(s.hi, s.lo + t.lo);
}

DQ Neg(DQ a) {
    return {-a.hi, -a.lo};
}

DQ Mul(DQ a, DQ b) {
    const DQ p = TwoProd(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DQ Div(DQ a, DQ b) {
    const Quad q1 = a.hi / b.hi;
    const DQ r = Add(a, Neg(Mul({q1, 0}, b)));
    const Quad q2 = r.hi / b.hi;
    const DQ r2 = Add(r, Neg(Mul({q2, 0}, b)));
    const Quad q3 = r2.hi / b.hi;
    return Add(FastTwoSum(q1, q2), {q3, 0});
}

// sin and cos of |y| <= 0.8 by their Taylor series, to about 2^-215.
void SinCosDQ(DQ y, DQ& s, DQ& c) {
    const DQ y2 = Mul(y, y);
    DQ ts = y, tc{1, 0};
    s = ts;
    c = tc;
    for (int n = 1; n < 60; n += 2) {
        // ts = y^n/n!, tc = y^(n-1)/(n-1)!
        tc = Div(Mul(tc, y2), {Quad(n * (n + 1)), 0});
        ts = Div(Mul(ts, y2), {Quad((n + 1) * (n + 2)), 0});
        const bool minus = (n / 2) % 2 == 0;
        c = Add(c, minus ? Neg(tc) : tc);
        s = Add(s, minus ? Neg(ts) : ts);
        if (fabsq(tc.hi) < 0x1p-240Q) break;
    }
}

// The rounding of v = hi + lo to extended when every value within err of it
// rounds alike; false otherwise, with the plain rounding of v. The residual
// against the nearest extended h is exact but for one quad rounding, so the
// side of the midpoints is settled without rounding v to a quad first.
bool DecideQuad(DQ v, Quad err, Extended& rounded) {
    const Extended h = static_cast<Extended>(v.hi);
    const Quad r = (v.hi - static_cast<Quad>(h)) + v.lo;
    const Quad margin = err + fabsq(r) * 0x1p-110Q;
    const Extended inf = std::numeric_limits<Extended>::infinity();
    const Extended up = std::nextafter(h, inf), down = std::nextafter(h, -inf);
    const Quad halfUp = (static_cast<Quad>(up) - h) / 2;
    const Quad halfDown = (static_cast<Quad>(h) - down) / 2;
    rounded = r > halfUp ? up : r < -halfDown ? down : h;
    if (r + margin < halfUp && r - margin > -halfDown) return true;
    return r - margin > halfUp || r + margin < -halfDown;
}

constexpr Quad kQPio2_1 = 0x1.921fb54442d18469898cc51701b8p+0Q;
constexpr Quad kQPio2_2 = 0x1.cd129024e088a67cc74020bbea64p-115Q;
constexpr Quad kQPio2_3 = -0x1.3b19376bad7de19c72fec8841abap-229Q;

}  // namespace

Extended CosDoubleQuad(Extended x) {
    const Quad ax = fabsq(static_cast<Quad>(x));
    const Quad kq = rintq(ax / kQPio2_1);
    const long long k = static_cast<long long>(kq);
    // y = ax - k π/2 with π/2 to 340 bits: each product exact, sums accurate.
    DQ y = TwoSum<Quad>(ax, 0);
    y = Add(y, Neg(TwoProd(kq, kQPio2_1)));
    y = Add(y, Neg(TwoProd(kq, kQPio2_2)));
    y = Add(y, Neg(TwoProd(kq, kQPio2_3)));
    DQ s, c;
    SinCosDQ(y, s, c);
    DQ v;
    switch (k & 3) {
        case 0:
            v = c;
            break;
        case 1:
            v = Neg(s);
            break;
        case 2:
            v = Neg(c);
            break;
        default:
            v = s;
            break;
    }
    Extended r;
    DecideQuad(v, 0x1p-200Q * fabsq(v.hi) + kq * 0x1p-300Q, r);
    return r;
}

Extended ArcCosDoubleQuad(Extended x) {
    const Quad ax = fabsq(static_cast<Quad>(x));
    DQ s;
    if (ax <= 0.5Q) {
        s = {ax, 0};
    } else {
        // sqrt((1 - ax)/2) by one Newton step from the extended root.
        const Quad t = (1 - ax) / 2;
        const Quad s0 = static_cast<Quad>(std::sqrt(static_cast<Extended>(t)));
        if (s0 == 0) {
            s = {0, 0};
        } else {
            const DQ step = Div(Add({t, 0}, Neg(TwoProd(s0, s0))), {2 * s0, 0});
            s = Add({s0, 0}, step);
            const DQ step2 = Div(Add({t, 0}, Neg(Mul(s, s))), Mul({2, 0}, s));
            s = Add(s, step2);
        }
    }
    // z = asin s: two Newton steps from asinq take its 2^-110 to below 2^-300.
    DQ z = {asinq(s.hi), 0};
    for (int step = 0; step < 2; ++step) {
        DQ sz, cz;
        SinCosDQ(z, sz, cz);
        z = Add(z, Neg(Div(Add(sz, Neg(s)), cz)));
    }
    const DQ pio2 = {kQPio2_1, kQPio2_2};
    DQ v;
    if (ax <= 0.5Q)
        v = Add(pio2, x < 0 ? z : Neg(z));
    else if (x > 0)
        v = Add(z, z);
    else
        v = Add(Add(pio2, pio2), Neg(Add(z, z)));
    Extended r;
    DecideQuad(v, 0x1p-200Q * fabsq(v.hi), r);
    return r;
}

Extended CosSlow(Extended x, SlowPathCounts* counts) {
    if (counts) ++counts->slow;
    const Quad q = cosq(static_cast<Quad>(x));
    Extended r;
    if (DecideQuad({q, 0}, 0x1p-100Q * fabsq(q), r)) return r;
    // Beyond 2^20 lap data never goes; there cosq's rounding stands.
    if (!(std::fabs(x) < 0x1p20L)) return r;
    if (counts) ++counts->doubleQuad;
    return CosDoubleQuad(x);
}

Extended ArcCosSlow(Extended x, SlowPathCounts* counts) {
    if (counts) ++counts->slow;
    const Quad q = acosq(static_cast<Quad>(x));
    Extended r;
    if (DecideQuad({q, 0}, 0x1p-100Q * fabsq(q), r)) return r;
    if (counts) ++counts->doubleQuad;
    return ArcCosDoubleQuad(x);
}

}  // namespace trig_detail
