/*
 * Wraps a Bullet dynamics world behind body handles checked by generation. Add turns a description
 * into a Bullet shape and rigid body in a reusable slot, and the setters mark a body as moved
 * where its overlaps may have changed. Step applies drag, runs one Bullet step and compares the
 * trigger overlaps with those of the step before, which yields the enter and exit events. Queries
 * walk Bullet's broadphase, but pairs of boxes, spheres and capsules are answered by closed-form
 * tests where one exists, and Bullet's narrowphase handles the rest.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

namespace hh {
namespace {

// Bullet's default collision margin; boxes keep their size (the margin rounds their edges inwards).
constexpr float kBoxMargin = 0.04f;
// Rays and casts longer than this are cut: the broadphase loses precision on huge segments.
constexpr float kMaxQueryDistance = 10000.0f;
// A cast starting this close to a shape starts touching it; Bullet's own casts use the same tolerance.
constexpr float kStartTouch = 0.001f;
// Shapes closer than this count as overlapping a trigger (negative: actual penetration).
constexpr float kTriggerTouchDistance = 0.0f;

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Vec3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Quat's constructor takes w first and Bullet's takes it last, hence the different argument order
// from ToBt.
Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

bool Finite(float f) {
    return std::isfinite(f);
}
bool Finite(Vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(Quat q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

Quat Normalised(Quat q) {
    const float len = glm::length(q);
    // The negated comparison also catches a NaN length. A quaternion too short to carry a
    // direction becomes the identity, so a zeroed rotation gives an unrotated body instead of a
    // division by zero.
    if (!(len > 1e-6f) || !Finite(len)) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / len;
}

// Stored in btCollisionObject::m_userIndex2 so Bullet-side callbacks need no lookup.
int KindTag(BodyKind kind) {
    return static_cast<int>(kind);
}
BodyKind KindOf(const btCollisionObject* o) {
    return static_cast<BodyKind>(o->getUserIndex2());
}
// This flag marks a trigger on the Bullet side. Add and SetTrigger keep it equal to Body::trigger,
// so callbacks that get only the Bullet object can rely on it.
bool IsTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Pairs the broadphase keeps. Besides the layer matrix (the proxies' group/mask), a pair is only worth
// tracking when something in it can move under the simulation (a dynamic body), or when it involves a
// trigger and not two static bodies (a kinematic or moved trigger must see what it overlaps).
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept each other. The masks come from a symmetric layer matrix, and
        // RefreshAllProxies brings the proxies up to date after the matrix changes.
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
        if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const BodyKind ka = KindOf(a);
        const BodyKind kb = KindOf(b);
        // What passes this line is a pair of static or kinematic bodies. Two solid ones are
        // dropped, a kinematic body with a static trigger is kept, and a static body with a static
        // trigger is dropped.
        if (ka == BodyKind::Dynamic || kb == BodyKind::Dynamic) return true;
        if (!IsTriggerObject(a) && !IsTriggerObject(b)) return false;
        return !(ka == BodyKind::Static && kb == BodyKind::Static);
    }
};

// Trigger pairs get no narrowphase from Bullet: the world tests them itself (exact shapes, and also
// the static/kinematic pairs Bullet's dispatcher would skip).
struct TriggerAwareDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        // Without a manifold the solver has nothing to push on. The pair still stays in the
        // broadphase's cache, which is where UpdateTriggers finds it.
        if (IsTriggerObject(a) || IsTriggerObject(b)) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

struct TouchTest : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet can also report points of shapes that are near but apart, with a positive
        // distance. With the limit at 0, a distance of -0.001 counts as touching and exactly 0
        // does not.
        if (cp.getDistance() < kTriggerTouchDistance) touching = true;
        return 0;
    }
};

// One overlap between a trigger and another body. The generations are part of the identity, so a
// new body in a reused slot is a different pair.
struct TriggerPair {
    BodyId trigger;
    BodyId other;
};
// A strict order over all four numbers, in which two pairs are equivalent exactly when PairEqual
// holds. The binary search, the removal of duplicates and the merge in UpdateTriggers depend on
// that.
bool PairLess(const TriggerPair& a, const TriggerPair& b) {
    if (a.trigger.index != b.trigger.index) return a.trigger.index < b.trigger.index;
    if (a.other.index != b.other.index) return a.other.index < b.other.index;
    if (a.trigger.generation != b.trigger.generation) return a.trigger.generation < b.trigger.generation;
    return a.other.generation < b.other.generation;
}
bool PairEqual(const TriggerPair& a, const TriggerPair& b) {
    return a.trigger == b.trigger && a.other == b.other;
}

// --- Exact casts and distances for the commonest shapes ---
// Sweeping a sphere or an upright capsule against a box, sphere or capsule is moving a point against
// the obstacle grown by the caster (their Minkowski sum): a rounded box or a capsule. Done here
// directly, this is much cheaper than Bullet's iterative convex casts, and exact where Bullet stops up
// to a centimetre short at edges. Rays are casts of radius 0.

struct Cast {
    btScalar fraction = 0;      // along the motion, 0..1
    btVector3 normal{0, 0, 0};  // out of the grown shape at the contact
};

// What a cast does about a shape it already touches (closer than `touch` metres) where it starts.
enum class StartContact {
    Skip,    // not a hit, as a ray starting inside a body does not hit it (rays, sphere casts)
    Report,  // a hit at 0 when moving into it, none when moving away (character sweeps)
};

struct CastRule {
    StartContact start = StartContact::Skip;
    // How close to the surface, in metres, a start still counts as touching. At 0, as for rays,
    // only a start inside the shape is skipped, and one exactly on the surface can still be hit.
    btScalar touch = 0;
};

// The cast shape: a sphere (halfSegment 0) or an upright capsule; a ray has radius 0.
struct Caster {
    btScalar radius = 0;
    btScalar halfSegment = 0;  // half the straight part of the capsule
    CastRule rule;
};

// Decides a cast that starts `gap` metres from the grown surface (< 0: inside), whose outward normal
// there is n: true when decided, with `hit` telling whether it is a hit at 0.
bool DecideStart(btScalar gap, const btVector3& n, const btVector3& d, const CastRule& rule, Cast& out,
                 bool& hit) {
    // The rules differ at the limit itself: Skip leaves a start exactly `touch` away to the normal
    // cast, while Report decides it here.
    const bool touching = rule.start == StartContact::Skip ? gap < rule.touch : gap <= rule.touch;
    if (!touching) return false;
    // Only motion into the surface is a hit. On a floor with normal (0, 1, 0), moving by (0, -0.1,
    // 0) gives a dot product of -0.1 and a hit at 0; moving sideways gives 0 and no hit, so a
    // capsule can slide along what it stands on. The small tolerance scales with the length of the
    // motion.
    hit = rule.start == StartContact::Report && n.dot(d) < -btScalar(1e-9) * d.length();
    if (hit) {
        out.fraction = 0;
        out.normal = n;
    }
    return true;
}

// Signed distance from p to the box of half extents h (< 0 inside), the box's outward normal there and
// the nearest point of its surface.
btScalar BoxDistance(const btVector3& p, const btVector3& h, btVector3& n, btVector3& q) {
    // Clamping gives the nearest point of the box. For p = (3, 0, 0) and h = (1, 1, 1), q is (1,
    // 0, 0), the distance 2 and the normal (1, 0, 0). A point inside is its own clamp, so the
    // distance is 0 and the code below takes over.
    q = btVector3(btClamped(p.x(), -h.x(), h.x()), btClamped(p.y(), -h.y(), h.y()),
                  btClamped(p.z(), -h.z(), h.z()));
    const btVector3 off = p - q;
    const btScalar dist = off.length();
    if (dist > btScalar(1e-9)) {
        n = off / dist;
        return dist;
    }
    // Example with h = (1, 1, 1) and p = (0.5, 0, -0.9): the depths are 0.5, 1 and 0.1, so z wins.
    // The normal is (0, 0, -1), q becomes (0.5, 0, -1) and the result is -0.1. A coordinate of
    // exactly 0 leaves through the positive side.
    int axis = 0;  // inside: out through the nearest face
    btScalar depth = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
        const btScalar di = h[i] - std::abs(p[i]);
        if (di < depth) {
            depth = di;
            axis = i;
        }
    }
    n.setZero();
    n[axis] = p[axis] < 0 ? btScalar(-1) : btScalar(1);
    q[axis] = n[axis] * h[axis];
    return -depth;
}

// Distance from p to the segment a..b, the unit direction from the segment to p and the nearest point.
btScalar SegmentDistance(const btVector3& p, const btVector3& a, const btVector3& b,
                         const btVector3& fallback, btVector3& n, btVector3& nearest) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    // A sphere arrives here as a segment with a == b. The length test avoids the division by zero,
    // and the single point is then the nearest one.
    const btScalar t =
        len2 > btScalar(1e-18) ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
    nearest = a + ab * t;
    const btVector3 off = p - nearest;
    const btScalar dist = off.length();
    // With p on the segment there is no direction from one to the other, so the caller supplies
    // the one to use.
    n = dist > btScalar(1e-9) ? off / dist : fallback;
    return dist;
}

// Solves |m + d * t| = r for the first t, which is a fraction of d and may exceed 1. For m = (-3,
// 0, 0), d = (4, 0, 0) and r = 1: a = 16, b = -12, c = 8, the discriminant is 16 and t = (12 - 4)
// / 16 = 0.5, which puts the point at x = -1.
btScalar RaySphere(const btVector3& m, const btVector3& d, btScalar r) {  // m: start - centre
    const btScalar a = d.dot(d), b = m.dot(d), c = m.dot(m) - r * r;
    // No entry is possible without motion (a), from inside (c) or when not approaching the centre
    // (b).
    if (a <= 0 || c < 0 || b >= 0) return BT_LARGE_FLOAT;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return BT_LARGE_FLOAT;
    return (-b - std::sqrt(disc)) / a;
}

// p moving by d against the segment a..b grown by r (a capsule).
bool PointVsCapsule(const btVector3& p, const btVector3& d, const btVector3& a, const btVector3& b,
                    btScalar r, const CastRule& rule, Cast& out) {
    {
        btVector3 n, nearest;
        // If the start lies on the segment itself, the outward normal is taken against the motion.
        // DecideStart then sees a motion going in, which Report turns into a hit at 0.
        const btVector3 fallback = d.length2() > 0 ? -d.normalized() : btVector3(0, 1, 0);
        const btScalar gap = SegmentDistance(p, a, b, fallback, n, nearest) - r;
        bool hit = false;
        if (DecideStart(gap, n, d, rule, out, hit)) return hit;
    }
    const btVector3 ab = b - a;
    const btScalar len = ab.length();
    const btVector3 u = len > btScalar(1e-9) ? ab / len : btVector3(0, 1, 0);
    const btVector3 m = p - a;
    btScalar best = BT_LARGE_FLOAT;
    btVector3 normal(0, 1, 0);
    // The side: an infinite cylinder cut to the segment.
    const btVector3 mr = m - u * m.dot(u), dr = d - u * d.dot(u);
    // The quadratic of RaySphere with the parts along the axis removed. When A is almost 0 the
    // motion is parallel to the axis, and when C is not positive the start is already within the
    // infinite cylinder; in both cases only the end spheres can be entered.
    const btScalar A = dr.dot(dr), B = mr.dot(dr), C = mr.dot(mr) - r * r;
    if (A > btScalar(1e-12) && C > 0 && B < 0) {
        const btScalar disc = B * B - A * C;
        if (disc >= 0) {
            const btScalar t = (-B - std::sqrt(disc)) / A;
            // The height of the contact along the axis. Outside 0..len the cylinder is cut off,
            // and the end spheres below decide.
            const btScalar along = (m + d * t).dot(u);
            if (t >= 0 && along >= 0 && along <= len) {
                best = t;
                normal = (mr + dr * t) / r;
            }
        }
    }
    // Whole spheres are tested although only their outer halves show. The inner halves lie inside
    // the cylinder, so the smallest fraction is still the first contact with the capsule.
    for (const btVector3* end : {&a, &b}) {
        const btVector3 me = p - *end;
        const btScalar t = RaySphere(me, d, r);
        if (t >= 0 && t < best) {
            best = t;
            normal = (me + d * t) / r;
        }
    }
    // A contact past the end of the motion is a miss. The BT_LARGE_FLOAT that stands for no
    // contact is caught here too.
    if (best > 1) return false;
    out.fraction = best;
    out.normal = normal.normalized();
    return true;
}

// p moving by d against the box of half extents h grown by r (a rounded box), in the box's frame.
bool PointVsRoundedBox(const btVector3& p, const btVector3& d, const btVector3& h, btScalar r,
                       const CastRule& rule, Cast& out) {
    {
        btVector3 n, q;
        const btScalar gap = BoxDistance(p, h, n, q) - r;
        bool hit = false;
        if (DecideStart(gap, n, d, rule, out, hit)) return hit;
    }
    // The box grown by r on every axis holds the rounded box: where the motion enters it tells which
    // part of the rounded box it can enter through.
    btScalar enter = 0, exit = 1;
    // Stays -1 when the start is already within the grown box, since no axis is then entered at a
    // positive fraction. That selects the branch below that tries every part.
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        const btScalar e = h[i] + r;
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (std::abs(p[i]) > e) return false;
            continue;
        }
        // Entry and exit of the slab on this axis. With h = 1, r = 0.5, p = -4 and d = 5, t0 =
        // (-1.5 + 4) / 5 = 0.5 and t1 = (1.5 + 4) / 5 = 1.1. The latest entry over the three axes
        // is where the box is entered.
        btScalar t0 = (-e - p[i]) / d[i], t1 = (e - p[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
        }
        exit = std::min(exit, t1);
        // Leaving one slab before entering another means a miss. As exit starts at 1, a box beyond
        // the end of the motion is also rejected here.
        if (enter > exit) return false;
    }
    btScalar best = BT_LARGE_FLOAT;
    btVector3 normal(0, 0, 0);
    // The edge is a capsule of radius r. It is cast with a default CastRule because the start was
    // already judged against the whole rounded box at the top.
    auto edge = [&](int axis, const btVector3& corner) {  // the rounded edge along `axis` through corner
        btVector3 a = corner, b = corner;
        a[axis] = -h[axis];
        b[axis] = h[axis];
        Cast c;
        if (PointVsCapsule(p, d, a, b, r, CastRule{}, c) && c.fraction < best) {
            best = c.fraction;
            normal = c.normal;
        }
    };
    if (enterAxis >= 0) {
        // Entering from outside: a convex shape is entered once, so the entry point's region decides.
        const btVector3 q = p + d * enter;
        // Counts the axes on which the entry point lies beyond the box's own extents: one means
        // over a face, two next to an edge, three next to a corner.
        int outside = 0, inside = -1;
        btVector3 corner;
        for (int i = 0; i < 3; ++i) {
            corner[i] = q[i] < 0 ? -h[i] : h[i];
            if (std::abs(q[i]) > h[i]) {
                ++outside;
            } else {
                inside = i;
            }
        }
        // Flat parts of the rounded box coincide with the faces of the grown box, so the entry
        // already found is the answer. With r = 0 nothing is rounded, and a ray that enters from
        // outside ends here.
        if (outside <= 1 || r <= 0) {  // on a flat face
            out.fraction = enter;
            out.normal.setZero();
            out.normal[enterAxis] = d[enterAxis] > 0 ? btScalar(-1) : btScalar(1);
            return true;
        }
        if (outside == 2) {
            // Exactly one axis is within the box's extents, so `inside` holds that axis, and the
            // edge to test runs along it.
            edge(inside, corner);
        } else {
            // Three edges meet at a corner, and each of their capsules includes the rounded corner
            // itself. A motion that slips past the corner can still meet any of them, so the
            // nearest hit of the three is kept.
            for (int axis = 0; axis < 3; ++axis) edge(axis, corner);
        }
    } else {
        // Starting inside the grown box but off the rounded one (near an edge or corner): try every part.
        for (int i = 0; i < 3; ++i) {
            if (std::abs(d[i]) < btScalar(1e-12)) continue;
            // Only the face the motion can come in through is tried: when moving towards +x that
            // is the -x face, whose normal is -1 on that axis.
            const btScalar side = d[i] > 0 ? btScalar(-1) : btScalar(1);
            const btScalar t = (side * (h[i] + r) - p[i]) / d[i];
            if (t < 0 || t >= best) continue;
            const btVector3 q = p + d * t;
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            // The contact counts only if it is above the flat part of the face. Beyond it the
            // surface is rounded, and the edge tests below cover it.
            if (std::abs(q[j]) <= h[j] && std::abs(q[k]) <= h[k]) {
                best = t;
                normal.setZero();
                normal[i] = side;
            }
        }
        // Three axes with four sign combinations each are the twelve edges of the box. The corners
        // need no test of their own because the edge capsules end in them.
        for (int axis = 0; axis < 3 && r > 0; ++axis) {
            const int j = (axis + 1) % 3, k = (axis + 2) % 3;
            for (int sj = -1; sj <= 1; sj += 2) {
                for (int sk = -1; sk <= 1; sk += 2) {
                    btVector3 corner(0, 0, 0);
                    corner[j] = static_cast<btScalar>(sj) * h[j];
                    corner[k] = static_cast<btScalar>(sk) * h[k];
                    edge(axis, corner);
                }
            }
        }
    }
    if (best > 1) return false;
    out.fraction = best;
    out.normal = normal;
    return true;
}

enum class Exact { None, Miss, Hit };

// An obstacle as the caster's centre sees it. Box: in the box's frame, its half extents grown by the
// caster's segment along the box axis that is vertical. Capsule (spheres too): a world segment and a
// radius, both grown by the caster's.
struct Grown {
    bool box = false;
    btVector3 half{0, 0, 0};  // box, grown
    // The box without the caster's segment, which Contact needs to get back from the grown shape
    // to the real surface.
    btVector3 ownHalf{0, 0, 0};
    int vertical = -1;       // box axis along the caster's segment; -1 when there is none
    btVector3 a, b;          // capsule segment, grown
    btVector3 centre, axis;  // capsule's own centre and unit axis
    btScalar radius = 0;     // capsule radius, grown
    btScalar ownRadius = 0, ownHalfSegment = 0;

    // The contact on the obstacle itself for the caster's centre at c touching the grown shape with
    // normal n (world space for capsules, the box's frame for boxes).
    btVector3 Contact(const btVector3& c, const btVector3& n, btScalar casterRadius) const {
        if (box) {
            // Stepping back by the caster's radius lands on the box lengthened by its segment, and
            // the clamp returns to the box itself. With an own half height of 1, a caster segment
            // of 0.5 and a radius of 0.3, a capsule standing on top has c.y = 1.8, q.y = 1.5 and,
            // clamped, 1.
            btVector3 q = c - n * casterRadius;
            if (vertical >= 0) q[vertical] = btClamped(q[vertical], -ownHalf[vertical], ownHalf[vertical]);
            return q;
        }
        // This lands on the grown segment. Projecting it onto the capsule's own axis and clamping
        // removes the caster's share, and the capsule's own radius along n then reaches its
        // surface.
        const btVector3 at = c - n * radius;
        const btScalar s = ownHalfSegment > 0
                               ? btClamped((at - centre).dot(axis), -ownHalfSegment, ownHalfSegment)
                               : btScalar(0);
        return centre + axis * s + n * ownRadius;
    }
};

// False when the pair has no exact test here: meshes, boxes with no vertical axis under a capsule,
// capsules not parallel to a capsule caster.
bool Grow(const btCollisionObject& o, const Caster& caster, Grown& g) {
    const btMatrix3x3& basis = o.getWorldTransform().getBasis();
    const btVector3 up(0, 1, 0);
    // The cosine an axis needs to count as vertical, which allows a tilt of about 0.08 degrees.
    // The absolute values it is compared with let upside-down shapes through.
    const btScalar aligned = btScalar(1) - btScalar(1e-6);
    const btCollisionShape* shape = o.getCollisionShape();
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            g.box = true;
            g.ownHalf = g.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            if (caster.halfSegment > 0) {
                // World up in the box's frame. A box turned only about the vertical axis keeps one
                // axis aligned and has an exact test; a tilted one falls back to Bullet.
                const btVector3 localUp = basis.transpose() * up;
                for (int i = 0; i < 3; ++i)
                    if (std::abs(localUp[i]) > aligned) g.vertical = i;
                if (g.vertical < 0) return false;
                // Under a capsule with a half segment of 0.5, a box of half height 1 becomes one
                // of 1.5 for the capsule's centre. The caster's radius is not added here; it
                // becomes the rounding in PointVsRoundedBox.
                g.half[g.vertical] += caster.halfSegment;
            }
            return true;
        }
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE: {
            g.axis = up;
            if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
                g.ownRadius = static_cast<const btSphereShape*>(shape)->getRadius();
            } else {
                const auto* capsule = static_cast<const btCapsuleShape*>(shape);
                if (capsule->getUpAxis() != 1) return false;
                g.ownRadius = capsule->getRadius();
                g.ownHalfSegment = capsule->getHalfHeight();
                g.axis = basis.getColumn(1);
                // Growing by a sphere changes only the radius, so rays and spheres can be tested
                // against capsules at any tilt. Growing by a segment gives a capsule again only
                // when the two segments are parallel.
                if (caster.halfSegment > 0 && std::abs(g.axis.y()) < aligned) return false;
            }
            g.centre = o.getWorldTransform().getOrigin();
            // Parallel segments add up: an own half segment of 0.6 and a caster's of 0.4 give 1.0.
            // A sphere has none of its own and becomes an upright capsule with the caster's
            // segment.
            const btVector3 seg = caster.halfSegment > 0 ? up * (g.ownHalfSegment + caster.halfSegment)
                                                         : g.axis * g.ownHalfSegment;
            g.a = g.centre - seg;
            g.b = g.centre + seg;
            g.radius = g.ownRadius + caster.radius;
            return true;
        }
        default:
            return false;
    }
}

// Exact cast of `caster` from `from` by `delta` against o, in world space.
Exact ExactCast(const btCollisionObject& o, const btVector3& from, const btVector3& delta,
                const Caster& caster, btScalar& fraction, btVector3& normal, btVector3& point) {
    Grown g;
    if (!Grow(o, caster, g)) return Exact::None;
    Cast c;
    if (g.box) {
        // Rotation and translation keep lengths, so a fraction found in the box's frame holds in
        // the world as well. Only the normal and the contact point have to be turned back.
        const btTransform& t = o.getWorldTransform();
        const btVector3 p = t.invXform(from);
        const btVector3 d = t.getBasis().transpose() * delta;
        if (!PointVsRoundedBox(p, d, g.half, caster.radius, caster.rule, c)) return Exact::Miss;
        normal = t.getBasis() * c.normal;
        point = t * g.Contact(p + d * c.fraction, c.normal, caster.radius);
    } else {
        if (!PointVsCapsule(from, delta, g.a, g.b, g.radius, caster.rule, c)) return Exact::Miss;
        normal = c.normal;
        point = g.Contact(from + delta * c.fraction, c.normal, caster.radius);
    }
    fraction = c.fraction;
    return Exact::Hit;
}

// Signed distance from a caster centred at `centre` to o (< 0: overlapping), with o's outward normal
// and the nearest point on o.
Exact ExactGap(const btCollisionObject& o, const btVector3& centre, const Caster& caster, btScalar& gap,
               btVector3& normal, btVector3& point) {
    // Exact::Hit from this function only means that the outputs were computed. Whether the shapes
    // overlap is told by the sign of `gap`, and the caller has to check it.
    Grown g;
    if (!Grow(o, caster, g)) return Exact::None;
    if (g.box) {
        const btTransform& t = o.getWorldTransform();
        btVector3 n, q;
        gap = BoxDistance(t.invXform(centre), g.half, n, q) - caster.radius;
        // The nearest point may lie on the stretch added for the caster's segment, where the
        // obstacle has no surface.
        if (g.vertical >= 0)
            q[g.vertical] = btClamped(q[g.vertical], -g.ownHalf[g.vertical], g.ownHalf[g.vertical]);
        normal = t.getBasis() * n;
        point = t * q;
    } else {
        btVector3 nearest;
        // With the two axes meeting there is no natural way out, so the normal falls back to
        // straight up.
        gap = SegmentDistance(centre, g.a, g.b, btVector3(0, 1, 0), normal, nearest) - g.radius;
        point = g.Contact(nearest + normal * g.radius, normal, caster.radius);
    }
    return Exact::Hit;
}

// A sphere or an upright capsule body as a caster; false for other shapes.
bool AsCaster(const btCollisionObject& o, Caster& caster) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        caster.radius = static_cast<const btSphereShape*>(shape)->getRadius();
        caster.halfSegment = 0;
        return true;
    }
    if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        // The middle element of the basis is the world height of the body's own Y axis, near 1 or
        // -1 when the capsule is upright. A tilted capsule cannot be a caster, since Grow assumes
        // a vertical segment.
        if (capsule->getUpAxis() != 1 ||
            std::abs(o.getWorldTransform().getBasis()[1][1]) < btScalar(1) - btScalar(1e-6))
            return false;
        caster.radius = capsule->getRadius();
        caster.halfSegment = capsule->getHalfHeight();
        return true;
    }
    return false;
}

// Whether two bodies' shapes overlap, when one of them is a sphere or an upright capsule.
Exact ExactOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    Caster caster;
    btScalar gap;
    btVector3 n, point;
    // Either body may play the caster. For a box trigger and a sphere the first round is skipped
    // and the second measures the sphere against the box. A tilted box with an upright capsule
    // fails both ways and returns None.
    for (const auto& [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (!AsCaster(*self, caster)) continue;
        if (ExactGap(*other, self->getWorldTransform().getOrigin(), caster, gap, n, point) == Exact::None)
            continue;
        return gap < kTriggerTouchDistance ? Exact::Hit : Exact::Miss;
    }
    return Exact::None;
}

// Where the ray enters a bounding box, as a fraction; > 1 when it misses.
btScalar RayEntersAabb(const btVector3& from, const btVector3& delta, const btVector3& lo,
                       const btVector3& hi) {
    // As enter starts at 0, a ray that begins inside the bounds yields 0 and is not ruled out by a
    // nearer hit elsewhere. A miss returns 2, which is beyond the largest valid fraction.
    btScalar enter = 0, exit = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(delta[i]) < btScalar(1e-12)) {
            // Parallel to this pair of sides, the ray can only pass if it already lies between
            // them; dividing by the tiny delta would be meaningless.
            if (from[i] < lo[i] || from[i] > hi[i]) return 2;
            continue;
        }
        btScalar t0 = (lo[i] - from[i]) / delta[i], t1 = (hi[i] - from[i]) / delta[i];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return 2;
    }
    return enter;
}

}  // namespace

// These factories only fill in the fields that belong to their type. Nothing is validated until
// Add hands the description to MakeShape.
ShapeDesc ShapeDesc::Box(Vec3 halfExtents, Vec3 center) {
    ShapeDesc s;
    s.type = ShapeType::Box;
    s.halfExtents = halfExtents;
    s.center = center;
    return s;
}
ShapeDesc ShapeDesc::Sphere(float radius, Vec3 center) {
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.center = center;
    return s;
}
// The height is the total one, caps included; MakeShape converts it to Bullet's measure.
ShapeDesc ShapeDesc::Capsule(float radius, float height, Vec3 center) {
    ShapeDesc s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = height;
    s.center = center;
    return s;
}
ShapeDesc ShapeDesc::Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices, Vec3 center) {
    ShapeDesc s;
    s.type = ShapeType::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    s.center = center;
    return s;
}

namespace {

// What a slot holds. The settings are kept beside the Bullet objects because Bullet's own values
// are not always the same: a kinematic body has mass 0 there, for instance, while `mass` keeps the
// value for when it turns dynamic again.
struct Body {
    uint32_t generation = 1;
    bool alive = false;
    ShapeDesc shape;
    BodyKind kind = BodyKind::Static;
    bool trigger = false;
    bool enabled = true;
    int layer = 0;
    uint64_t userData = 0;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    bool useGravity = true;
    bool freezeRotation = false;
    bool moved = false;      // pose or broadphase presence changed since the last trigger update
    bool wasActive = false;  // dynamic and awake at the last trigger update (it may have moved since)

    // The mesh array points into these two vectors without copying them, and the shape and the
    // rigid body point on in turn. Members are destroyed in reverse order, so the order of
    // declaration lets each user go before what it uses.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btRigidBody> rb;

    BodyId Id(uint32_t index) const { return BodyId{index, generation}; }
};

}  // namespace

// Bullet's default pools hold 4096 contact manifolds and algorithms (several MB per world); a house
// needs a few dozen. Past the pools Bullet falls back to the heap, so this is a size, not a limit.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

// The world keeps pointers to the dispatcher, broadphase, solver and configuration, so they must
// be declared before it to be built earlier and destroyed later.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{PoolSizes()};
    TriggerAwareDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;

    // Indexed by BodyId::index. Bodies are held by pointer so that references to them survive
    // growth of the vector.
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<uint32_t> freeSlots;
    std::size_t liveCount = 0;
    std::string lastError;

    // Bit b of row a tells whether layers a and b collide. SetLayersCollide writes both rows,
    // which keeps the matrix symmetric.
    uint32_t layerMatrix[kLayerCount];
    // Set when the matrix changes. The proxies are refreshed at the next Step, so a run of changes
    // costs one pass over the bodies.
    bool layersDirty = false;
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    std::vector<TriggerPair> tracked;  // overlapping after the last Step, sorted by PairLess
    // Working list of UpdateTriggers, swapped with `tracked` at its end so that both buffers are
    // reused.
    std::vector<TriggerPair> current;
    std::vector<TriggerEvent> events;
    // Slots whose `moved` flag is set, so that clearing the flags needs no pass over all bodies.
    std::vector<uint32_t> movedBodies;

    Impl() {
        std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        world.setGravity(ToBt(gravity));
        // Static bodies' bounds are refreshed where they are moved (SetPose), not every step.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        // The bodies are declared after the world and are destroyed before it, so it has to let go
        // of them first. Disabled bodies are not in it.
        for (auto& b : bodies)
            if (b && b->alive && b->enabled) world.removeRigidBody(b->rb.get());
    }

    Body* Get(BodyId id) {
        // Generation 0 never names a live body, which lets a handle with a zero generation stand
        // for none.
        if (id.generation == 0 || id.index >= bodies.size()) return nullptr;
        Body* b = bodies[id.index].get();
        // A handle kept after its body was removed fails on the generation, even when a new body
        // has taken the slot.
        return (b && b->alive && b->generation == id.generation) ? b : nullptr;
    }
    const Body* Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }

    // The user index is the slot number given in Add. It is not checked, so this is only for
    // objects that are bodies of this world.
    Body& Of(const btCollisionObject* o) { return *bodies[static_cast<std::size_t>(o->getUserIndex())]; }
    BodyId IdOf(const btCollisionObject* o) {
        const auto index = static_cast<uint32_t>(o->getUserIndex());
        return bodies[index]->Id(index);
    }

    bool Accepts(const btCollisionObject* o, const QueryFilter& f) {
        if (IsTriggerObject(o)) return false;
        const auto index = static_cast<uint32_t>(o->getUserIndex());
        if (index >= bodies.size() || !bodies[index]) return false;  // a query's own temporary object
        const Body& b = *bodies[index];
        if ((f.layerMask & LayerBit(b.layer)) == 0) return false;
        if (!f.includeDynamic && b.kind == BodyKind::Dynamic) return false;
        // The generation is compared too, so an outdated `ignore` handle does not hide the body
        // that now uses its slot.
        if (f.ignore.generation == b.generation && f.ignore.index == index) return false;
        return true;
    }

    void MarkMoved(Body& b, uint32_t index) {
        // The flag keeps a body that is moved many times between two steps from being queued each
        // time.
        if (b.moved) return;
        b.moved = true;
        movedBodies.push_back(index);
    }
    void MarkMoved(Body& b) { MarkMoved(b, static_cast<uint32_t>(b.rb->getUserIndex())); }

    // The unsigned bits are passed on as Bullet's signed ints. PairFilter only compares the masked
    // result with zero, so a set sign bit does no harm.
    int GroupOf(const Body& b) const { return static_cast<int>(LayerBit(b.layer)); }
    int MaskOf(const Body& b) const { return static_cast<int>(layerMatrix[b.layer]); }

    void Link(Body& b) {
        // Moves made while out of the world are no motion to push anything with.
        if (b.kind == BodyKind::Kinematic) b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
        world.addRigidBody(b.rb.get(), GroupOf(b), MaskOf(b));
        MarkMoved(b);
    }
    void Unlink(Body& b) {
        // Used when a body leaves the world for good or until it is enabled again. SetKinematic
        // takes it out for a moment without this call so that its overlaps survive.
        world.removeRigidBody(b.rb.get());
        DropPairs(static_cast<uint32_t>(b.rb->getUserIndex()));
    }
    // New filter data: the broadphase re-evaluates the body's pairs from scratch.
    void RefreshProxy(Body& b) {
        // A disabled body has no proxy to update; Link reads its current layer when it comes back.
        if (!b.enabled) return;
        if (btBroadphaseProxy* proxy = b.rb->getBroadphaseHandle()) {
            proxy->m_collisionFilterGroup = GroupOf(b);
            proxy->m_collisionFilterMask = MaskOf(b);
            world.refreshBroadphaseProxy(b.rb.get());
        }
        // The pair may have been judged under other rules, so the answer of the last Step must not
        // be reused.
        MarkMoved(b);
    }

    // Removed or disabled: its overlaps end silently.
    void DropPairs(uint32_t index) {
        // As the pairs are gone from `tracked`, the next merge finds nothing to end. Erasing keeps
        // the order, which the binary search in UpdateTriggers needs.
        std::erase_if(tracked, [index](const TriggerPair& p) {
            return p.trigger.index == index || p.other.index == index;
        });
    }

    btTransform BodyTransform(const Body& b, Vec3 position, Quat rotation) const {
        const Quat q = Normalised(rotation);
        // Bullet places a body by its centre, callers by the object's origin. With a centre of (0,
        // 1, 0) and a quarter turn about +z, an object at the origin gets a body at (-1, 0, 0).
        // GetPose does the reverse.
        const Vec3 centre = position + q * b.shape.center;
        return btTransform(ToBt(q), ToBt(centre));
    }

    void ApplyGravity(Body& b) {
        if (b.kind != BodyKind::Dynamic) return;
        // Bullet multiplies the acceleration by the body's mass to get a force, so this has to
        // follow a change of mass, as it does in ApplyMass.
        b.rb->setGravity(b.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    void ApplyMass(Body& b) {
        if (b.kind == BodyKind::Dynamic) {
            btVector3 inertia(0, 0, 0);
            b.btShape->calculateLocalInertia(b.mass, inertia);
            b.rb->setMassProps(b.mass, inertia);
        } else {
            // Mass 0 is how Bullet represents a body that no force or contact can move. Body::mass
            // is left as it was.
            b.rb->setMassProps(0, btVector3(0, 0, 0));
        }
        b.rb->updateInertiaTensor();
        ApplyGravity(b);
    }

    void ApplyAngularFactor(Body& b) {
        // A factor of 0 on all axes stops torques and contacts from turning the body. It does not
        // remove spin the body already has.
        b.rb->setAngularFactor(b.freezeRotation ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
    }

    // Kind-dependent Bullet state: flags, mass, activation, continuous collision.
    void ApplyKind(Body& b) {
        // Must run while the body is out of the Bullet world, because adding it sorts it by these
        // flags. Add and SetKinematic both call it before Link.
        btRigidBody& rb = *b.rb;
        int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        rb.setUserIndex2(KindTag(b.kind));
        ApplyMass(b);
        // The body starts its new kind at rest: velocities are cleared, and the interpolation
        // state is set to the present pose so that no earlier motion is carried over.
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.setInterpolationWorldTransform(rb.getWorldTransform());
        rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        if (b.kind == BodyKind::Kinematic) {
            // Bullet derives a kinematic body's velocity from its motion only while the body is
            // not asleep, so it must not be deactivated.
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else if (b.kind == BodyKind::Dynamic) {
            rb.forceActivationState(ACTIVE_TAG);
            rb.setDeactivationTime(0);
            // Small fast bodies (a thrown key) would pass through thin walls in one step otherwise.
            btVector3 lo, hi;
            b.btShape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            const float smallest = std::min({size.x(), size.y(), size.z()});
            // A cube of 0.2 m gets a threshold of 0.1 m and a swept sphere of radius 0.08 m. At 50
            // steps a second the sweep then starts to matter above 5 m/s.
            rb.setCcdMotionThreshold(0.5f * smallest);
            rb.setCcdSweptSphereRadius(0.4f * smallest);
        }
    }

    void ApplyDrag(float dt) {
        for (int i = 0; i < world.getNonStaticRigidBodies().size(); ++i) {
            btRigidBody* rb = world.getNonStaticRigidBodies()[i];
            if (!rb->isActive() || KindOf(rb) != BodyKind::Dynamic) continue;
            const Body& b = Of(rb);
            // Dividing by 1 + drag * dt brings the speed towards 0 but cannot reverse it, however
            // large the drag. With a drag of 2 and dt = 0.02 the factor is 1 / 1.04, about 0.96.
            if (b.drag > 0) rb->setLinearVelocity(rb->getLinearVelocity() * (1.0f / (1.0f + b.drag * dt)));
            if (b.angularDrag > 0)
                rb->setAngularVelocity(rb->getAngularVelocity() * (1.0f / (1.0f + b.angularDrag * dt)));
        }
    }

    // Whether a pair with this body needs a fresh overlap test. A body that fell asleep in the last step
    // still moved during it.
    bool Moved(const Body& b) const {
        return b.moved || (b.kind == BodyKind::Dynamic && (b.rb->isActive() || b.wasActive));
    }

    // Rebuilds the list of overlapping trigger pairs from the broadphase's candidates and compares
    // it with the list of the last Step. It runs after the simulation, so it sees the poses the
    // step produced, and the moved flags are cleared only once every pair has been judged.
    void UpdateTriggers() {
        events.clear();
        current.clear();
        btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            auto* a = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
            auto* b = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
            const bool ta = IsTriggerObject(a);
            const bool tb = IsTriggerObject(b);
            if (!ta && !tb) continue;
            Body& ba = Of(a);
            Body& bb = Of(b);
            if (ba.kind == BodyKind::Static && bb.kind == BodyKind::Static) continue;
            const BodyId ia = IdOf(a);
            const BodyId ib = IdOf(b);
            // The key must not depend on the order in which the broadphase holds the two proxies.
            // If both are triggers the lower slot index takes the trigger part: slots 7 and 3 give
            // the pair 3, 7, and thus one event instead of two.
            const bool aFirst = ta && (!tb || ia.index < ib.index);
            const TriggerPair key = aFirst ? TriggerPair{ia, ib} : TriggerPair{ib, ia};
            bool touching;
            if (!Moved(ba) && !Moved(bb)) {
                // Neither moved: the answer of the last Step still holds.
                touching = std::binary_search(tracked.begin(), tracked.end(), key, PairLess);
            } else if (const Exact exact = ExactOverlap(*a, *b); exact != Exact::None) {
                touching = exact == Exact::Hit;
            } else {
                // Testing the pair directly goes past TriggerAwareDispatcher::needsCollision,
                // which refuses trigger pairs. This serves meshes and tilted shapes, among others.
                TouchTest test;
                world.contactPairTest(a, b, test);
                touching = test.touching;
            }
            if (touching) current.push_back(key);
        }
        // The order is needed twice: by the merge just below, and by the binary search of the next
        // Step once this list has become `tracked`.
        std::sort(current.begin(), current.end(), PairLess);
        current.erase(std::unique(current.begin(), current.end(), PairEqual), current.end());

        // Merge the sorted lists: exits for pairs no longer overlapping, enters for new ones.
        std::size_t i = 0, j = 0;
        // With A and B tracked and B and C current, A is only in the old list and gives an exit, B
        // is in both and gives nothing, and C is only in the new list and gives an enter.
        while (i < tracked.size() || j < current.size()) {
            if (j == current.size() || (i < tracked.size() && PairLess(tracked[i], current[j]))) {
                events.push_back({tracked[i].trigger, tracked[i].other, false});
                ++i;
            } else if (i == tracked.size() || PairLess(current[j], tracked[i])) {
                events.push_back({current[j].trigger, current[j].other, true});
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        tracked.swap(current);

        // Clears the flags only now, because Moved reads them for each pair above. The slot may
        // have been emptied or reused since it was queued, which the checks allow for.
        for (uint32_t index : movedBodies)
            if (index < bodies.size() && bodies[index]) bodies[index]->moved = false;
        movedBodies.clear();
        for (int k = 0; k < world.getNonStaticRigidBodies().size(); ++k) {
            btRigidBody* rb = world.getNonStaticRigidBodies()[k];
            // Remembered for the next update: a body that falls asleep during that step is no
            // longer active afterwards, yet has moved.
            Of(rb).wasActive = rb->isActive();
        }
    }

    void RefreshAllProxies() {
        layersDirty = false;
        for (auto& b : bodies)
            if (b && b->alive) RefreshProxy(*b);
    }

    // Builds b.btShape, or sets lastError and returns false. It may leave mesh buffers half filled
    // on failure, which is fine because Add then discards the body.
    bool MakeShape(Body& b, const BodyDesc& d) {
        const ShapeDesc& s = d.shape;
        if (!Finite(s.center)) {
            lastError = "shape centre is not finite";
            return false;
        }
        switch (s.type) {
            case ShapeType::Box: {
                const Vec3 h = s.halfExtents;
                if (!Finite(h) || !(h.x > 0 && h.y > 0 && h.z > 0)) {
                    lastError = "box half extents must be finite and > 0";
                    return false;
                }
                auto box = std::make_unique<btBoxShape>(ToBt(h));
                // A fixed margin would swallow a thin box. With a smallest half extent of 0.1 the
                // margin is 0.02; from 0.2 upwards it is the full 0.04.
                box->setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
                b.btShape = std::move(box);
                return true;
            }
            case ShapeType::Sphere:
                if (!Finite(s.radius) || !(s.radius > 0)) {
                    lastError = "sphere radius must be finite and > 0";
                    return false;
                }
                b.btShape = std::make_unique<btSphereShape>(s.radius);
                return true;
            case ShapeType::Capsule:
                // A radius of 0.3 and a height of 1.8 leave a cylinder of 1.2. A height below
                // twice the radius leaves 0, which makes the capsule a sphere of that radius.
                if (!Finite(s.radius) || !(s.radius > 0) || !Finite(s.height) || !(s.height > 0)) {
                    lastError = "capsule radius and height must be finite and > 0";
                    return false;
                }
                // Bullet's height is the cylinder between the caps.
                b.btShape =
                    std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2.0f * s.radius));
                return true;
            case ShapeType::Mesh: {
                // Bullet's triangle mesh shape with a bounding volume tree is meant for geometry
                // that does not move.
                if (d.kind != BodyKind::Static) {
                    lastError = "a triangle mesh collider must be static";
                    return false;
                }
                if (s.indices.empty() || s.indices.size() % 3 != 0) {
                    lastError = "mesh needs a non-zero multiple of 3 indices";
                    return false;
                }
                for (Vec3 v : s.vertices) {
                    if (!Finite(v)) {
                        lastError = "mesh vertex is not finite";
                        return false;
                    }
                    b.meshVertices.insert(b.meshVertices.end(), {v.x, v.y, v.z});
                }
                for (uint32_t i : s.indices) {
                    // Bullet reads the vertices through these indices without checking them, so a
                    // bad one would reach outside the buffer.
                    if (i >= s.vertices.size()) {
                        lastError = "mesh index " + std::to_string(i) + " is out of range (" +
                                    std::to_string(s.vertices.size()) + " vertices)";
                        return false;
                    }
                    b.meshIndices.push_back(static_cast<int>(i));
                }
                // The array keeps pointers into the two vectors, so both must be complete by now
                // and must not grow afterwards. The strides are three ints per triangle and three
                // scalars per vertex.
                b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(b.meshIndices.size() / 3), b.meshIndices.data(), 3 * sizeof(int),
                    static_cast<int>(s.vertices.size()), b.meshVertices.data(), 3 * sizeof(btScalar));
                b.btShape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true);
                return true;
            }
        }
        lastError = "unknown shape type";
        return false;
    }

    // Boxes, spheres and capsules are tested exactly inside needsCollision, which then tells Bullet to
    // skip them.
    // Bullet calls needsCollision through a const pointer; the hit it records is this callback's own.
    struct QueryRay : btCollisionWorld::ClosestRayResultCallback {
        Impl* impl;
        QueryFilter filter;
        QueryRay(Impl* i, const QueryFilter& f, const btVector3& from, const btVector3& to)
            : ClosestRayResultCallback(from, to), impl(i), filter(f) {}
        // Bullet asks this for each body whose bounds the ray may cross. The exact test runs
        // inside the question and records its own hit, and only shapes without one are passed on
        // with true.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!impl->Accepts(o, filter)) return false;
            const btVector3 delta = m_rayToWorld - m_rayFromWorld;
            btScalar f;
            btVector3 n, point;
            switch (ExactCast(*o, m_rayFromWorld, delta, Caster{}, f, n, point)) {
                case Exact::Hit:
                    const_cast<QueryRay*>(this)->Keep(o, f, n);
                    return false;
                case Exact::Miss:
                    return false;
                case Exact::None:
                    break;
            }
            // Not worth Bullet's test if it cannot beat the nearest hit so far.
            return RayEntersAabb(m_rayFromWorld, delta, proxy->m_aabbMin, proxy->m_aabbMax) <=
                   m_closestHitFraction;
        }
        // Lowering m_closestHitFraction does more than record the hit: later candidates, including
        // Bullet's own triangle tests, have to beat it. On a tie the first one found stays.
        void Keep(const btCollisionObject* o, btScalar f, const btVector3& n) {
            if (f >= m_closestHitFraction) return;
            m_closestHitFraction = f;
            m_collisionObject = o;
            m_hitNormalWorld = n;
            m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
        }
    };

    // Collects hits without touching m_closestHitFraction. It stays at 1, so a near hit does not
    // hide the bodies behind it.
    struct QueryRayAll : btCollisionWorld::RayResultCallback {
        Impl* impl;
        QueryFilter filter;
        float length;
        std::vector<RayHit>* out;
        btVector3 from, to;
        QueryRayAll(Impl* i, const QueryFilter& f, const btVector3& a, const btVector3& b, float len,
                    std::vector<RayHit>* o)
            : impl(i), filter(f), length(len), out(o), from(a), to(b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!impl->Accepts(o, filter)) return false;
            btScalar f;
            btVector3 n, point;
            switch (ExactCast(*o, from, to - from, Caster{}, f, n, point)) {
                case Exact::Hit:
                    const_cast<QueryRayAll*>(this)->Add(o, f, n);
                    return false;
                case Exact::Miss:
                    return false;
                case Exact::None:
                    return true;
            }
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            m_collisionObject = r.m_collisionObject;
            const btVector3 n =
                normalInWorldSpace ? r.m_hitNormalLocal
                                   : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            Add(r.m_collisionObject, r.m_hitFraction, n);
            // Returning the unchanged fraction tells Bullet to go on searching the whole ray.
            return m_closestHitFraction;
        }
        void Add(const btCollisionObject* o, btScalar fraction, const btVector3& n) {
            // Normalising a zero vector would give NaN, so a hit without a usable normal is
            // dropped.
            if (n.length2() < 1e-12f) return;
            RayHit hit;
            hit.body = impl->IdOf(o);
            hit.userData = impl->Of(o).userData;
            hit.point = ToVec(from.lerp(to, fraction));
            hit.normal = glm::normalize(ToVec(n));
            hit.distance = fraction * length;
            // A mesh reports each triangle it crosses: keep the nearest per body.
            for (RayHit& h : *out) {
                if (h.body == hit.body) {
                    if (hit.distance < h.distance) h = hit;
                    return;
                }
            }
            out->push_back(hit);
        }
    };

    // Nearest hit of a moving sphere or upright capsule. `caster` must describe the same shape as
    // the one passed to convexSweepTest, since one serves the exact tests and the other Bullet's.
    struct QuerySweep : btCollisionWorld::ClosestConvexResultCallback {
        Impl* impl;
        QueryFilter filter;
        Caster caster;
        QuerySweep(Impl* i, const QueryFilter& f, const Caster& c, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), impl(i), filter(f), caster(c) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!impl->Accepts(o, filter)) return false;
            btScalar f;
            btVector3 n, point;
            switch (
                ExactCast(*o, m_convexFromWorld, m_convexToWorld - m_convexFromWorld, caster, f, n, point)) {
                case Exact::Hit:
                    const_cast<QuerySweep*>(this)->Keep(o, f, n, point);
                    return false;
                case Exact::Miss:
                    return false;
                case Exact::None:
                    return true;
            }
            return true;
        }
        void Keep(const btCollisionObject* o, btScalar f, const btVector3& n, const btVector3& point) {
            if (f >= m_closestHitFraction) return;
            m_closestHitFraction = f;
            m_hitCollisionObject = o;
            m_hitNormalWorld = n;
            m_hitPointWorld = point;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // Gives shapes tested by Bullet the same start rule as the exact ones: a fraction of 0
            // means the cast began in contact, which a sphere cast does not report.
            if (caster.rule.start == StartContact::Skip && r.m_hitFraction <= 0) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    // Appends the overlaps of a probe shape to `out`. The exact test gives at most one contact per
    // body, while a shape left to Bullet, such as a mesh, can add several.
    struct QueryContacts : btCollisionWorld::ContactResultCallback {
        Impl* impl;
        QueryFilter filter;
        const btCollisionObject* self;
        std::vector<ShapeContact>* out;
        Caster caster;
        QueryContacts(Impl* i, const QueryFilter& f, const btCollisionObject* s, const Caster& c,
                      std::vector<ShapeContact>* o)
            : impl(i), filter(f), self(s), out(o), caster(c) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!impl->Accepts(o, filter)) return false;
            btScalar gap;
            btVector3 n, point;
            if (ExactGap(*o, self->getWorldTransform().getOrigin(), caster, gap, n, point) == Exact::None)
                return true;
            // The gap is known for bodies that are merely near as well; only real penetration
            // becomes a contact, with its depth as a positive number.
            if (gap < 0) {
                ShapeContact c;
                c.body = impl->IdOf(o);
                c.point = ToVec(point);
                c.normal = ToVec(n);
                c.depth = -gap;
                out->push_back(c);
            }
            return false;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() >= 0) return 0;
            // The normal is on object 1, pointing towards object 0.
            const bool selfIsFirst = w0->getCollisionObject() == self;
            const btCollisionObject* other =
                selfIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            ShapeContact c;
            c.body = impl->IdOf(other);
            const btVector3 n = selfIsFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            if (n.length2() < 1e-12f) return 0;
            c.normal = glm::normalize(ToVec(n));
            // The point is taken on the surface of the other body, as in the exact test.
            c.point = ToVec(selfIsFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
            c.depth = -cp.getDistance();
            out->push_back(c);
            return 0;
        }
    };

    // Shared by SphereCast and CapsuleSweep. `shape` and `caster` describe the same form, and the
    // direction may have any length other than about zero.
    std::optional<RayHit> Sweep(const btConvexShape& shape, const Caster& caster, Vec3 origin, Vec3 direction,
                                float maxDistance, const QueryFilter& filter) {
        const float len = glm::length(direction);
        // Written as negations so that NaN fails too: a comparison with NaN is false, and its
        // negation leads to the early return.
        if (!(len > 1e-8f) || !Finite(direction) || !Finite(origin) || !(maxDistance > 0))
            return std::nullopt;
        maxDistance = std::min(maxDistance, kMaxQueryDistance);
        const Vec3 dir = direction / len;
        const btVector3 from = ToBt(origin);
        const btVector3 to = ToBt(origin + dir * maxDistance);
        QuerySweep cb(this, filter, caster, from, to);
        // Both poses are unrotated, which keeps a capsule upright as the exact tests assume.
        const btTransform tFrom(btQuaternion::getIdentity(), from);
        const btTransform tTo(btQuaternion::getIdentity(), to);
        world.convexSweepTest(&shape, tFrom, tTo, cb);
        if (!cb.hasHit() || cb.m_hitCollisionObject == nullptr) return std::nullopt;
        RayHit hit;
        hit.body = IdOf(cb.m_hitCollisionObject);
        hit.userData = Of(cb.m_hitCollisionObject).userData;
        hit.point = ToVec(cb.m_hitPointWorld);
        const Vec3 n = ToVec(cb.m_hitNormalWorld);
        hit.normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : -dir;
        // The fraction refers to the shortened distance: 0.25 of a cast of 8 m is a hit at 2 m.
        hit.distance = cb.m_closestHitFraction * maxDistance;
        return hit;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because deleting it through the pointer needs that.
PhysicsWorld::~PhysicsWorld() = default;

// Validates everything that can fail before a slot is taken, so a refused body changes nothing but
// lastError. The numeric settings further down are corrected instead of refused.
BodyId PhysicsWorld::Add(const BodyDesc& d) {
    Impl& w = *impl_;
    if (d.layer < 0 || d.layer >= kLayerCount) {
        w.lastError = "layer " + std::to_string(d.layer) + " is outside 0..31";
        return {};
    }
    if (!Finite(d.position) || !Finite(d.rotation)) {
        w.lastError = "pose is not finite";
        return {};
    }
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.shape = d.shape;
    if (!w.MakeShape(b, d)) return {};

    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
        // The empty body left by Remove already carries the next generation, so older handles to
        // this slot stay invalid.
        b.generation = w.bodies[index]->generation;
    } else {
        index = static_cast<uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    b.alive = true;
    b.kind = d.kind;
    b.trigger = d.isTrigger;
    b.enabled = d.enabled;
    b.layer = d.layer;
    b.userData = d.userData;
    // A mass that is NaN or infinite becomes 1, and one below the minimum, negative ones included,
    // is raised to kMinDynamicMass.
    b.mass = Finite(d.mass) ? std::max(d.mass, kMinDynamicMass) : 1.0f;
    b.drag = Finite(d.drag) ? std::max(d.drag, 0.0f) : 0.0f;
    b.angularDrag = Finite(d.angularDrag) ? std::max(d.angularDrag, 0.0f) : 0.0f;
    b.useGravity = d.useGravity;
    b.freezeRotation = d.freezeRotation;

    // Created with mass 0 and no motion state. ApplyKind sets the real mass right after, and poses
    // are read from the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.btShape.get());
    info.m_friction = Finite(d.friction) ? std::max(d.friction, 0.0f) : 0.5f;
    info.m_restitution = Finite(d.restitution) ? std::clamp(d.restitution, 0.0f, 1.0f) : 0.0f;
    info.m_startWorldTransform = w.BodyTransform(b, d.position, d.rotation);
    b.rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b.rb;
    rb.setUserIndex(static_cast<int>(index));
    // Gravity is per body and ours to set: keep addRigidBody from overwriting it.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Has to be set before Link, because PairFilter reads the flag as soon as the broadphase looks
    // for pairs.
    if (b.trigger) rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    w.ApplyKind(b);
    w.ApplyAngularFactor(b);

    // Stored before linking so that the slot number on the Bullet object leads to the body. Moving
    // the pointer does not move the Body, so `b` stays valid.
    w.bodies[index] = std::move(body);
    ++w.liveCount;
    if (b.enabled) w.Link(b);
    return b.Id(index);
}

void PhysicsWorld::Remove(BodyId id) {
    Impl& w = *impl_;
    Body* b = w.Get(id);
    if (!b) return;
    // A disabled body was already unlinked, and its tracked pairs dropped, when it was disabled.
    if (b->enabled) w.Unlink(*b);
    // Keep the slot's generation; free the Bullet objects now.
    auto fresh = std::make_unique<Body>();
    // Generation 0 is skipped when the counter wraps, since Get rejects it: 0xFFFFFFFF is followed
    // by 1.
    fresh->generation = b->generation + 1 == 0 ? 1 : b->generation + 1;
    w.bodies[id.index] = std::move(fresh);
    w.freeSlots.push_back(id.index);
    --w.liveCount;
}

bool PhysicsWorld::IsAlive(BodyId id) const {
    return impl_->Get(id) != nullptr;
}
const std::string& PhysicsWorld::LastError() const {
    return impl_->lastError;
}
std::size_t PhysicsWorld::BodyCount() const {
    return impl_->liveCount;
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Body* b = impl_->Get(id);
    if (!b || b->enabled == enabled) return;
    // A disabled body keeps its settings and can still be posed. Its overlaps ended without exit
    // events, so if it overlaps a trigger when enabled again, the next Step reports an enter.
    b->enabled = enabled;
    if (enabled) {
        impl_->Link(*b);
        if (b->kind == BodyKind::Dynamic) b->rb->activate(true);
    } else {
        impl_->Unlink(*b);
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b && b->enabled;
}

bool PhysicsWorld::SetPose(BodyId id, Vec3 position, Quat rotation) {
    Body* b = impl_->Get(id);
    if (!b || !Finite(position) || !Finite(rotation)) return false;
    const btTransform t = impl_->BodyTransform(*b, position, rotation);
    b->rb->setWorldTransform(t);
    // A kinematic body keeps its old interpolation pose, and Bullet takes the difference as its
    // motion in the next step. Moved by 0.1 m with a step of 0.02 s, it pushes others at 5 m/s.
    if (b->kind != BodyKind::Kinematic) b->rb->setInterpolationWorldTransform(t);
    if (b->kind == BodyKind::Dynamic) {
        // The inertia tensor in world space depends on the rotation that was just replaced.
        b->rb->updateInertiaTensor();
        b->rb->activate(true);
    }
    // Refreshes the bounds at once, so that queries made before the next Step find the body in its
    // new place.
    if (b->enabled) impl_->world.updateSingleAabb(b->rb.get());
    impl_->MarkMoved(*b, id.index);
    return true;
}

bool PhysicsWorld::Teleport(BodyId id, Vec3 position, Quat rotation) {
    Body* b = impl_->Get(id);
    if (!b || !SetPose(id, position, rotation)) return false;
    // Makes the old and new pose equal, so a kinematic body gets no velocity from the jump. For
    // other kinds SetPose has already done this.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    return true;
}

std::optional<Pose> PhysicsWorld::GetPose(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    const btTransform& t = b->rb->getWorldTransform();
    Pose p;
    p.rotation = ToQuat(t.getRotation());
    // Undoes the centre offset of BodyTransform, so that a pose passed to SetPose comes back as it
    // was, apart from rounding and the normalised rotation.
    p.position = ToVec(t.getOrigin()) - p.rotation * b->shape.center;
    return p;
}

std::optional<Vec3> PhysicsWorld::GetPosition(BodyId id) const {
    const auto p = GetPose(id);
    if (!p) return std::nullopt;
    return p->position;
}

bool PhysicsWorld::SetLayer(BodyId id, int layer) {
    Body* b = impl_->Get(id);
    if (!b || layer < 0 || layer >= kLayerCount) return false;
    if (b->layer == layer) return true;
    b->layer = layer;
    // Overlaps that the new layer no longer allows are missing from the next update and end with
    // an exit event, unlike those of a removed body.
    impl_->RefreshProxy(*b);
    return true;
}

std::optional<int> PhysicsWorld::GetLayer(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    return b->layer;
}

std::optional<uint64_t> PhysicsWorld::GetUserData(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    return b->userData;
}

void PhysicsWorld::SetUserData(BodyId id, uint64_t userData) {
    if (Body* b = impl_->Get(id)) b->userData = userData;
}

std::optional<BodyKind> PhysicsWorld::GetKind(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    return b->kind;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b && b->trigger;
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    Body* b = impl_->Get(id);
    if (!b || b->trigger == isTrigger) return;
    b->trigger = isTrigger;
    int flags = b->rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b->rb->setCollisionFlags(flags);
    // The pairs must be filtered again because the trigger flag decides which of them are kept.
    // Where this body was the only trigger of a pair, the next Step reports the exit.
    impl_->RefreshProxy(*b);
}

std::optional<float> PhysicsWorld::GetMass(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    // A kinematic body reports its stored mass, although Bullet treats it as immovable.
    return b->kind == BodyKind::Static ? 0.0f : b->mass;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Body* b = impl_->Get(id);
    // NaN has to be caught first, as std::max would not order it reliably. Infinity passes through
    // the maximum and is replaced by 1 two lines below.
    if (!b || b->kind == BodyKind::Static || std::isnan(mass)) return;
    b->mass = std::max(mass, kMinDynamicMass);
    if (!Finite(b->mass)) b->mass = 1.0f;
    // A kinematic body only stores the value; ApplyKind applies it when the body becomes dynamic.
    if (b->kind == BodyKind::Dynamic) impl_->ApplyMass(*b);
}

std::optional<float> PhysicsWorld::GetDrag(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    return b->drag;
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    if (Body* b = impl_->Get(id); b && Finite(drag)) b->drag = std::max(drag, 0.0f);
}

std::optional<float> PhysicsWorld::GetAngularDrag(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    return b->angularDrag;
}

void PhysicsWorld::SetAngularDrag(BodyId id, float angularDrag) {
    if (Body* b = impl_->Get(id); b && Finite(angularDrag)) b->angularDrag = std::max(angularDrag, 0.0f);
}

std::optional<bool> PhysicsWorld::GetUseGravity(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    return b->useGravity;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Body* b = impl_->Get(id);
    if (!b || b->useGravity == useGravity) return;
    b->useGravity = useGravity;
    impl_->ApplyGravity(*b);
    // A sleeping body is not simulated, so without waking it would stay hanging after gravity is
    // switched on.
    if (b->kind == BodyKind::Dynamic) b->rb->activate(true);
}

void PhysicsWorld::SetFreezeRotation(BodyId id, bool freeze) {
    Body* b = impl_->Get(id);
    if (!b) return;
    b->freezeRotation = freeze;
    impl_->ApplyAngularFactor(*b);
    // The angular factor only blocks new changes, so the present spin is stopped separately.
    if (freeze) b->rb->setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    Body* b = w.Get(id);
    if (!b || b->kind == BodyKind::Static) return;
    const BodyKind kind = kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (b->kind == kind) return;
    // Bullet keeps separate lists for moving and fixed bodies: change the kind while out of the world.
    if (b->enabled) w.world.removeRigidBody(b->rb.get());
    b->kind = kind;
    // This also clears the velocities, so a caller that wants to throw a released body has to set
    // its velocity after this call.
    w.ApplyKind(*b);
    if (b->enabled) w.Link(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b && b->kind == BodyKind::Kinematic;
}

std::optional<Vec3> PhysicsWorld::GetVelocity(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    if (b->kind == BodyKind::Static) return Vec3{0.0f};
    // For a kinematic body this is the velocity Bullet derived from its motion in the last step.
    return ToVec(b->rb->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
    Body* b = impl_->Get(id);
    if (!b || b->kind != BodyKind::Dynamic || !Finite(velocity)) return;
    // Wakes the body first, since a sleeping one would keep the new velocity without moving.
    b->rb->activate(true);
    b->rb->setLinearVelocity(ToBt(velocity));
}

std::optional<float> PhysicsWorld::GetSpeed(BodyId id) const {
    const auto v = GetVelocity(id);
    if (!v) return std::nullopt;
    return glm::length(*v);
}

std::optional<Vec3> PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return std::nullopt;
    if (b->kind == BodyKind::Static) return Vec3{0.0f};
    return ToVec(b->rb->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 angularVelocity) {
    Body* b = impl_->Get(id);
    if (!b || b->kind != BodyKind::Dynamic || !Finite(angularVelocity)) return;
    b->rb->activate(true);
    // The factor is 0 for a body with frozen rotation, so code cannot spin it either.
    b->rb->setAngularVelocity(ToBt(angularVelocity) * b->rb->getAngularFactor());
}

void PhysicsWorld::AddImpulse(BodyId id, Vec3 impulse) {
    Body* b = impl_->Get(id);
    if (!b || b->kind != BodyKind::Dynamic || !Finite(impulse)) return;
    b->rb->activate(true);
    b->rb->applyCentralImpulse(ToBt(impulse));
}

void PhysicsWorld::AddImpulseAtPoint(BodyId id, Vec3 impulse, Vec3 worldPoint) {
    Body* b = impl_->Get(id);
    if (!b || b->kind != BodyKind::Dynamic || !Finite(impulse) || !Finite(worldPoint)) return;
    b->rb->activate(true);
    // Bullet wants the point relative to the centre of mass. An offset from it adds spin, unless
    // rotation is frozen.
    b->rb->applyImpulse(ToBt(impulse), ToBt(worldPoint) - b->rb->getCenterOfMassPosition());
}

void PhysicsWorld::AddForce(BodyId id, Vec3 force) {
    Body* b = impl_->Get(id);
    if (!b || b->kind != BodyKind::Dynamic || !Finite(force)) return;
    b->rb->activate(true);
    // The force lasts for one step, after which Bullet clears it, so a lasting push needs a call
    // per step. A force of 10 on a mass of 2 with dt = 0.02 adds 0.1 m/s.
    b->rb->applyCentralForce(ToBt(force));
}

void PhysicsWorld::WakeUp(BodyId id) {
    Body* b = impl_->Get(id);
    if (b && b->kind == BodyKind::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b && b->kind == BodyKind::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    if (!Finite(gravity)) return;
    impl_->gravity = gravity;
    impl_->world.setGravity(ToBt(gravity));
    // World gravity does not reach the bodies, as Add sets BT_DISABLE_WORLD_GRAVITY on them. It is
    // therefore handed to each dynamic body, and sleepers are woken to feel it.
    for (auto& b : impl_->bodies) {
        if (b && b->alive && b->kind == BodyKind::Dynamic) {
            impl_->ApplyGravity(*b);
            b->rb->activate(true);
        }
    }
}

Vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    Impl& w = *impl_;
    const uint32_t before = w.layerMatrix[a];
    // Both directions are written together: for layers 2 and 5, bit 5 of row 2 and bit 2 of row 5.
    // A layer can also be set against itself.
    if (collide) {
        w.layerMatrix[a] |= LayerBit(b);
        w.layerMatrix[b] |= LayerBit(a);
    } else {
        w.layerMatrix[a] &= ~LayerBit(b);
        w.layerMatrix[b] &= ~LayerBit(a);
    }
    // Because of the symmetry, row a alone shows whether anything changed, and a repeated call
    // with the same value causes no refresh.
    if (w.layerMatrix[a] != before) w.layersDirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (impl_->layerMatrix[a] & LayerBit(b)) != 0;
}

// The order matters: filters are brought up to date before pairs are made, drag acts on the
// velocities the step will use, and triggers are judged on the poses it leaves behind.
void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    // Nothing is simulated for a zero, negative or NaN dt, but the events are cleared so that a
    // caller does not handle those of the last step twice. The tracked overlaps remain.
    if (!(dt > 0) || !Finite(dt)) {
        w.events.clear();
        return;
    }
    if (w.layersDirty) w.RefreshAllProxies();
    w.ApplyDrag(dt);
    // No sub-steps: exactly one step of dt, so the caller's fixed step is the simulation's.
    w.world.stepSimulation(dt, 0, dt);
    w.UpdateTriggers();
}

const std::vector<TriggerEvent>& PhysicsWorld::TriggerEvents() const {
    // A reference to the buffer that the next Step overwrites, so a caller that needs the events
    // for longer has to copy them.
    return impl_->events;
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            uint32_t layerMask, BodyId ignore) const {
    const float len = glm::length(direction);
    if (!(len > 1e-8f) || !Finite(direction) || !Finite(origin) || !(maxDistance > 0)) return std::nullopt;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    // The length of the direction plays no part: (0, 0, 5) with a maximum distance of 10 ends 10 m
    // away.
    const Vec3 dir = direction / len;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.ignore = ignore;
    // The callback's exact tests use a default Caster, that is radius 0 and Skip, so a ray that
    // starts inside a box, sphere or capsule does not hit that shape.
    Impl::QueryRay cb(impl_.get(), filter, from, to);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    RayHit hit;
    hit.body = impl_->IdOf(cb.m_collisionObject);
    hit.userData = impl_->Of(cb.m_collisionObject).userData;
    hit.point = ToVec(cb.m_hitPointWorld);
    hit.normal = glm::normalize(ToVec(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

std::vector<RayHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                             uint32_t layerMask, BodyId ignore) const {
    std::vector<RayHit> hits;
    const float len = glm::length(direction);
    if (!(len > 1e-8f) || !Finite(direction) || !Finite(origin) || !(maxDistance > 0)) return hits;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    const Vec3 dir = direction / len;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * maxDistance);
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.ignore = ignore;
    Impl::QueryRayAll cb(impl_.get(), filter, from, to, maxDistance, &hits);
    impl_->world.rayTest(from, to, cb);
    // Hits arrive in the order the broadphase visits the bodies. Sorting puts the nearest first,
    // and the slot index settles ties so that the result does not depend on that order.
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.body.index < b.body.index;
    });
    return hits;
}

std::optional<RayHit> PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                               uint32_t layerMask, BodyId ignore) const {
    if (!(radius > 0) || !Finite(radius)) return std::nullopt;
    const btSphereShape sphere(radius);
    QueryFilter filter;
    filter.layerMask = layerMask;
    filter.ignore = ignore;
    Caster caster;
    caster.radius = radius;
    // A sphere that starts within kStartTouch of an obstacle passes over it, so a cast from a
    // surface is not stopped by that surface.
    caster.rule = {StartContact::Skip, kStartTouch};
    return impl_->Sweep(sphere, caster, origin, direction, maxDistance, filter);
}

std::optional<RayHit> PhysicsWorld::CapsuleSweep(Vec3 center, float radius, float height, Vec3 direction,
                                                 float maxDistance, const QueryFilter& filter) const {
    if (!(radius > 0) || !Finite(radius) || !Finite(height)) return std::nullopt;
    const btCapsuleShape capsule(radius, std::max(0.0f, height - 2.0f * radius));
    Caster caster;
    caster.radius = radius;
    caster.halfSegment = capsule.getHalfHeight();
    // Unlike SphereCast, an obstacle already touched stops the motion at distance 0 if the capsule
    // moves into it, and is ignored if it moves along it or away.
    caster.rule = {StartContact::Report, kStartTouch};
    return impl_->Sweep(capsule, caster, center, direction, maxDistance, filter);
}

// `center` is the middle of the capsule and `height` its full height. Found contacts are added to
// `out`, which is not cleared, and invalid input adds nothing.
void PhysicsWorld::CapsuleContacts(Vec3 center, float radius, float height, const QueryFilter& filter,
                                   std::vector<ShapeContact>& out) const {
    if (!(radius > 0) || !Finite(radius) || !Finite(height) || !Finite(center)) return;
    btCapsuleShape capsule(radius, std::max(0.0f, height - 2.0f * radius));
    btCollisionObject probe;
    probe.setCollisionShape(&capsule);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    // Not a slot number: converted to unsigned it is beyond the range of bodies, so Accepts turns
    // the probe away if it is ever offered.
    probe.setUserIndex(-1);
    Caster caster;
    caster.radius = radius;
    caster.halfSegment = capsule.getHalfHeight();
    Impl::QueryContacts cb(impl_.get(), filter, &probe, caster, &out);
    impl_->world.contactTest(&probe, cb);
}

namespace {

// Draws an arc in the body's own frame, where u is the direction at angle 0 and v the one at a
// quarter turn, both of unit length. Each segment starts where the last one ended, and t takes the
// points to the world.
void Circle(std::vector<DebugLine>& out, const btTransform& t, Vec3 centre, Vec3 u, Vec3 v, float r, Color c,
            float from = 0.0f, float to = 6.2831853f, int segments = 16) {
    Vec3 prev = centre + r * (std::cos(from) * u + std::sin(from) * v);
    for (int i = 1; i <= segments; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 p = centre + r * (std::cos(a) * u + std::sin(a) * v);
        out.push_back({ToVec(t * ToBt(prev)), ToVec(t * ToBt(p)), c});
        prev = p;
    }
}

}  // namespace

// Appends the outlines of the enabled bodies in world space. The shapes are drawn from ShapeDesc
// around the body's centre, so the centre offset is already part of the transform.
void PhysicsWorld::DebugLines(std::vector<DebugLine>& out) const {
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    for (const auto& bp : impl_->bodies) {
        if (!bp || !bp->alive || !bp->enabled) continue;
        const Body& b = *bp;
        const btTransform& t = b.rb->getWorldTransform();
        Color c{0.6f, 0.6f, 0.6f, 1.0f};
        if (b.trigger) {
            c = {1.0f, 0.9f, 0.2f, 1.0f};
        } else if (b.kind == BodyKind::Kinematic) {
            c = {0.3f, 0.5f, 1.0f, 1.0f};
        } else if (b.kind == BodyKind::Dynamic) {
            // Awake dynamic bodies are bright green and sleeping ones dark green. Kinematic bodies
            // are blue, static ones grey, and triggers yellow whatever their kind.
            c = b.rb->isActive() ? Color{0.2f, 0.9f, 0.2f, 1.0f} : Color{0.1f, 0.45f, 0.1f, 1.0f};
        }
        auto line = [&](Vec3 a, Vec3 e) { out.push_back({ToVec(t * ToBt(a)), ToVec(t * ToBt(e)), c}); };
        switch (b.shape.type) {
            case ShapeType::Box: {
                const Vec3 h = b.shape.halfExtents;
                // For each axis, the four sign pairs on the other two give the edges parallel to
                // it, twelve in all.
                for (int axis = 0; axis < 3; ++axis) {
                    const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                    for (int s1 = -1; s1 <= 1; s1 += 2) {
                        for (int s2 = -1; s2 <= 1; s2 += 2) {
                            Vec3 p{0.0f};
                            p[a1] = static_cast<float>(s1) * h[a1];
                            p[a2] = static_cast<float>(s2) * h[a2];
                            Vec3 q = p;
                            p[axis] = -h[axis];
                            q[axis] = h[axis];
                            line(p, q);
                        }
                    }
                }
                break;
            }
            case ShapeType::Sphere:
                Circle(out, t, Vec3{0.0f}, x, y, b.shape.radius, c);
                Circle(out, t, Vec3{0.0f}, y, z, b.shape.radius, c);
                Circle(out, t, Vec3{0.0f}, z, x, b.shape.radius, c);
                break;
            case ShapeType::Capsule: {
                const float r = b.shape.radius;
                // Half the straight part, matching MakeShape: a height of 1.8 with a radius of 0.3
                // gives 0.6. Flat capsules give 0 and are drawn as spheres.
                const float hc = std::max(0.0f, 0.5f * b.shape.height - r);
                const Vec3 top{0, hc, 0}, bottom{0, -hc, 0};
                Circle(out, t, top, z, x, r, c);
                Circle(out, t, bottom, z, x, r, c);
                for (Vec3 side : {x, -x, z, -z}) line(bottom + side * r, top + side * r);
                // With y as the second direction, angles from 0 to pi form the arch over the top
                // cap, and those from pi to two pi the one under the bottom cap.
                Circle(out, t, top, x, y, r, c, 0.0f, 3.1415927f, 8);
                Circle(out, t, top, z, y, r, c, 0.0f, 3.1415927f, 8);
                Circle(out, t, bottom, x, y, r, c, 3.1415927f, 6.2831853f, 8);
                Circle(out, t, bottom, z, y, r, c, 3.1415927f, 6.2831853f, 8);
                break;
            }
            case ShapeType::Mesh: {
                const auto& v = b.shape.vertices;
                const auto& idx = b.shape.indices;
                // Edges shared by two triangles are drawn twice. The indices need no check here,
                // since MakeShape refused any outside the vertex list.
                for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                    line(v[idx[i]], v[idx[i + 1]]);
                    line(v[idx[i + 1]], v[idx[i + 2]]);
                    line(v[idx[i + 2]], v[idx[i]]);
                }
                break;
            }
        }
    }
}

}  // namespace hh
