/*
 * Builds, inverts and takes apart 4x4 transforms for row vectors, and turns objects towards a
 * camera. Each Load function overwrites all sixteen elements, and the composite loaders start from
 * the simpler ones. Decompose undoes the rotation order that LoadComplexTransformation sets up, so
 * those two must change together. Minors feeds both the determinant and the inverse, and Cross
 * supplies the axes for the look-at and face-camera code. No state is kept between calls.
 */
#include "Core/Matrix.h"

#include "Core/Memory.h"

const Matrix Matrix::ZERO;
const Matrix Matrix::ONE(Vector(1.0f, 0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 1.0f, 0.0f),
                         Vector(0.0f, 0.0f, 0.0f, 1.0f));

const char* const FaceCameraModeNames[FACECAMERA_COUNT] = {
    "None", "Screen-full", "Camera-full", "Fix-X", "Fix-Y", "Screen fix-X", "Screen fix-Y", "Camera offset", "World-ground",
};

namespace
{
// The twelve 2x2 minors of rows 0-1 (s) and rows 2-3 (c) that both the
// determinant and the adjugate are built from.
struct Minors
{
    // The index names a column pair: xy, xz, xw, yz, yw, zw. Pairs whose indices add up to 5 cover
    // all four columns between them, which is why Det multiplies s0 by c5 and s1 by c4.
    float s0, s1, s2, s3, s4, s5;
    float c0, c1, c2, c3, c4, c5;

    explicit Minors(const Matrix& m)
    {
        const Vector &a0 = m.v[0], &a1 = m.v[1], &a2 = m.v[2], &a3 = m.v[3];
        s0 = a0.x * a1.y - a1.x * a0.y;
        s1 = a0.x * a1.z - a1.x * a0.z;
        s2 = a0.x * a1.w - a1.x * a0.w;
        s3 = a0.y * a1.z - a1.y * a0.z;
        s4 = a0.y * a1.w - a1.y * a0.w;
        s5 = a0.z * a1.w - a1.z * a0.w;
        c5 = a2.z * a3.w - a3.z * a2.w;
        c4 = a2.y * a3.w - a3.y * a2.w;
        c3 = a2.y * a3.z - a3.y * a2.z;
        c2 = a2.x * a3.w - a3.x * a2.w;
        c1 = a2.x * a3.z - a3.x * a2.z;
        c0 = a2.x * a3.y - a3.x * a2.y;
    }

    float Det() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

// v scaled to length L when it is long enough to be measured, as a direction (w = 0).
Vector Fit(const Vector& v, float length)
{
    const float l = v.Length();
    Vector r = v;
    // A cross product of nearly parallel axes has no usable direction; it keeps its tiny length
    // here instead of being blown up by a huge factor.
    if (l > 1e-4f)
        r.Mul(length / l);
    r.w = 0.0f;
    return r;
}

Vector Product(const Vector& a, const Vector& b)
{
    Vector r;
    r.Mul(a, b);
    return r;
}

Vector Cross(const Vector& a, const Vector& b)
{
    Vector r;
    r.Cross(a, b);
    return r;
}
}  // namespace

float Matrix::Det() const { return Minors(*this).Det(); }

void Matrix::InverseFrom(const Matrix& m)
{
    // m may be this matrix, as in Inverse(). The minors and r0 to r3 are therefore complete before
    // the first row of v is stored.
    const Minors n(m);
    const float k = 1.0f / n.Det();
    const Vector &a0 = m.v[0], &a1 = m.v[1], &a2 = m.v[2], &a3 = m.v[3];
    // Each row of the adjugate is three columns of m (signs folded in) times
    // minors: rows 2-3 minors in the first two lanes, rows 0-1 in the last two.
    const Vector ex(-a1.x, a0.x, -a3.x, a2.x), ey(a1.y, -a0.y, a3.y, -a2.y), ez(-a1.z, a0.z, -a3.z, a2.z),
        ew(a1.w, -a0.w, a3.w, -a2.w);
    const Vector k0(n.c0, n.c0, n.s0, n.s0), k1(n.c1, n.c1, n.s1, n.s1), k2(n.c2, n.c2, n.s2, n.s2),
        k3(n.c3, n.c3, n.s3, n.s3), k4(n.c4, n.c4, n.s4, n.s4), k5(n.c5, n.c5, n.s5, n.s5);
    const Vector r0 = Product(ey, k5) + Product(ez, k4) + Product(ew, k3);
    const Vector r1 = Product(ex, k5) - Product(ez, k2) - Product(ew, k1);
    const Vector r2 = Product(ew, k0) - Product(ex, k4) - Product(ey, k2);
    const Vector r3 = Product(ex, k3) + Product(ey, k1) + Product(ez, k0);
    v[0] = r0 * k;
    v[1] = r1 * k;
    v[2] = r2 * k;
    v[3] = r3 * k;
}

void Matrix::LoadXRotation(float degrees)
{
    const float a = degrees * MATH_DEG2RAD;
    const float c = std::cos(a), s = std::sin(a);
    // Rows are the images of the axes, so a positive angle turns y towards z: at 90 degrees row 1
    // becomes (0, 0, 1).
    Set(Vector(1, 0, 0, 0), Vector(0, c, s, 0), Vector(0, -s, c, 0), Vector(0, 0, 0, 1));
}

void Matrix::LoadYRotation(float degrees)
{
    const float a = degrees * MATH_DEG2RAD;
    const float c = std::cos(a), s = std::sin(a);
    Set(Vector(c, 0, -s, 0), Vector(0, 1, 0, 0), Vector(s, 0, c, 0), Vector(0, 0, 0, 1));
}

void Matrix::LoadZRotation(float degrees)
{
    const float a = degrees * MATH_DEG2RAD;
    const float c = std::cos(a), s = std::sin(a);
    Set(Vector(c, s, 0, 0), Vector(-s, c, 0, 0), Vector(0, 0, 1, 0), Vector(0, 0, 0, 1));
}

void Matrix::LoadQuaternion(const Quaternion& q, const Vector& t)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // The formula expects a unit quaternion; another length would distort the axes. A quarter turn
    // about z has z = w = 0.7071, which gives row 0 = (0, 1, 0), the same as LoadZRotation(90).
    v[0].Set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f);
    v[1].Set(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f);
    v[2].Set(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f);
    v[3].Set(t.x, t.y, t.z, 1.0f);
}

void Matrix::LoadComplexTransformation(const Vector& translation, const Vector& rotation, const Vector& scale)
{
    Matrix rx, ry, rz, s;
    rx.LoadXRotation(rotation.x);
    ry.LoadYRotation(rotation.y);
    rz.LoadZRotation(rotation.z);
    s.LoadScale(scale);
    // Mul(a, b) applies b first, so this line means y then z. Each MulInPlace puts its argument in
    // front of what is there, which yields scale, x, y, z. The translation is written last and so
    // is neither rotated nor scaled.
    Mul(rz, ry);
    MulInPlace(rx);
    MulInPlace(s);
    v[3].Set(translation.x, translation.y, translation.z, 1.0f);
}

void Matrix::LoadQuaternionTranslationScale(const Quaternion& q, const Vector& translation, const Vector& scale)
{
    LoadQuaternion(q, translation);
    v[0].Mul(scale.x);
    v[1].Mul(scale.y);
    v[2].Mul(scale.z);
}

void Matrix::Decompose(Vector& outTranslation, Vector& outRotation, Vector& outScale) const
{
    outTranslation = v[3];

    const float sx = v[0].Length();
    const float sy = v[1].Length();
    float sz = v[2].Length();
    // Lengths cannot show a mirror, but the determinant's sign does. Dividing row 2 by a negative
    // sz leaves a proper rotation for the angles. A matrix scaled by (-1, 1, 1) comes back as
    // scale (1, 1, -1) with angles (180, 0, 180): the same matrix, though not the same triple.
    if (Det() < 0.0f)
        sz = -sz;
    outScale.x = sx;
    outScale.y = sy;
    outScale.z = sz;

    Vector a = v[0], b = v[1], c = v[2];
    if (std::fabs(sx) > 1e-4f)
        a.Mul(1.0f / sx);
    if (std::fabs(sy) > 1e-4f)
        b.Mul(1.0f / sy);
    if (std::fabs(sz) > 1e-4f)
        c.Mul(1.0f / sz);

    Vector rot;
    // a.z is minus the sine of the y angle. Near +1 or -1 the x and z turns share one axis and
    // only their sum or difference can be recovered, so z is set to 0 and x takes it all.
    // Otherwise the three angles separate cleanly.
    if (!(a.z < 0.999999f))
        rot.Set(std::atan2(-b.x, -c.x) * MATH_RAD2DEG, 270.0f, 0.0f, 1.0f);
    else if (a.z > -0.999999f)
        rot.Set(std::atan2(b.z, c.z) * MATH_RAD2DEG, std::asin(-a.z) * MATH_RAD2DEG, std::atan2(a.y, a.x) * MATH_RAD2DEG,
                1.0f);
    else
        rot.Set(std::atan2(b.x, c.x) * MATH_RAD2DEG, 90.0f, 0.0f, 1.0f);
    // atan2 and asin also return negative angles; -90 becomes 270. A tiny negative value can round
    // to exactly 360, so the check below includes that end.
    if (rot.x < 0.0f)
        rot.x += 360.0f;
    if (rot.y < 0.0f)
        rot.y += 360.0f;
    if (rot.z < 0.0f)
        rot.z += 360.0f;
    BR_ASSERT(rot.x>=0 && rot.x<=360.f && rot.y>=0 && rot.y<=360.f && rot.z>=0 && rot.z<=360.f);
    outRotation = rot;
}

void Matrix::LoadLookAtLH(const Vector& eye, const Vector& target, const Vector& up)
{
    Vector z = target - eye;
    // target must differ from eye, and up must not be parallel to the view direction, or there is
    // no axis to build from.
    z.Mul(1.0f / z.Length());
    Vector x = Cross(up, z);
    x.Normalize();
    const Vector y = Cross(z, x);
    v[0].Set(x.x, y.x, z.x, 0.0f);
    v[1].Set(x.y, y.y, z.y, 0.0f);
    v[2].Set(x.z, y.z, z.z, 0.0f);
    // The axes sit in the columns, which inverts the rotation, so the eye is projected onto each
    // axis and negated. With the eye at (0, 0, -5) looking at the origin, row 3 is (0, 0, 5, 1):
    // the origin lies at depth 5.
    v[3].Set(-x.Dot3(eye), -y.Dot3(eye), -z.Dot3(eye) - eye.w * z.w, 1.0f);
}

void Matrix::LoadInverseLookAtLH(const Vector& eye, const Vector& target, const Vector& up)
{
    Vector z = target - eye;
    z.Mul(1.0f / z.Length());
    Vector x = Cross(up, z);
    x.Normalize();
    Vector y = Cross(z, x);
    y.Normalize();
    // eye is stored whole, so its w must be 1 for row 3 to be a position.
    Set(x, y, z, eye);
}

void Matrix::LoadPerspectiveLH(float width, float height, float zn, float zf)
{
    // width and height are measured on the near plane. The 1 in row 2 copies view depth into w for
    // the later divide. With zn = 1 and zf = 3 the depth terms are 1.5 and -1.5: z = 1 gives 0,
    // and z = 3 gives 3 / 3 = 1.
    Set(Vector(2.0f * zn / width, 0, 0, 0), Vector(0, 2.0f * zn / height, 0, 0), Vector(0, 0, zf / (zf - zn), 1),
        Vector(0, 0, zn * zf / (zn - zf), 0));
}

void Matrix::LoadPerspectiveFovLH(float fovYDegrees, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fovYDegrees * MATH_HALF_DEG2RAD);
    const float xScale = yScale / aspect;
    Set(Vector(xScale, 0, 0, 0), Vector(0, yScale, 0, 0), Vector(0, 0, zf / (zf - zn), 1),
        Vector(0, 0, zn * zf / (zn - zf), 0));
}

void Matrix::LoadPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf)
{
    // Both centre terms move the frustum's edges onto -1 and +1; the vertical one
    // mirrors the horizontal one so that b and t land on -1 and +1.
    Set(Vector(2.0f * zn / (r - l), 0, 0, 0), Vector(0, 2.0f * zn / (t - b), 0, 0),
        Vector((l + r) / (l - r), (b + t) / (b - t), zf / (zf - zn), 1), Vector(0, 0, zn * zf / (zn - zf), 0));
}

void Matrix::LoadOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf)
{
    // w stays 1, so depth is linear between the planes. For l = 0 and r = 800 the x scale is
    // 0.0025 and the offset -1, which takes 800 to +1.
    Set(Vector(2.0f / (r - l), 0, 0, 0), Vector(0, 2.0f / (t - b), 0, 0), Vector(0, 0, 1.0f / (zf - zn), 0),
        Vector((l + r) / (l - r), (b + t) / (b - t), zn / (zn - zf), 1));
}

void Matrix::LoadZeroOneToBox(const Vector& min, const Vector& max)
{
    Set(Vector(max.x - min.x, 0, 0, 0), Vector(0, max.y - min.y, 0, 0), Vector(0, 0, max.z - min.z, 0),
        Vector(min.x, min.y, min.z, 1));
}

void Matrix::Store3x4Transposed(float out[12]) const
{
    // Column 3 is dropped, so only a matrix whose column 3 is (0, 0, 0, 1) survives the round
    // trip. The translation lands in out[3], out[7] and out[11].
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = v[c][r];
}

void Matrix::LoadTransposed3x4(const float in[12])
{
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 3; ++r)
            v[c][r] = in[r * 4 + c];
        v[c][3] = c == 3 ? 1.0f : 0.0f;
    }
}

void Matrix::Log(uint8_t severity, uint8_t channel) const
{
    v[0].Log(severity, channel, "r0:");
    v[1].Log(severity, channel, "r1:");
    v[2].Log(severity, channel, "r2:");
    v[3].Log(severity, channel, "r3:");
}

void Matrix::BuildFaceCamera(Matrix& out, const Matrix& source, uint32_t mode, const Matrix& camera, float offset)
{
    if (mode == FACECAMERA_NONE || mode >= FACECAMERA_COUNT)
    {
        out = source;
        return;
    }
    const Matrix s = source;  // out may be source or camera
    const Matrix cam = camera;
    const float l0 = s.v[0].Length(), l1 = s.v[1].Length(), l2 = s.v[2].Length();

    if (mode == FACECAMERA_WORLD_GROUND)
    {
        // This mode ignores camera and offset. It swings the x axis about z into the xz plane,
        // keeping its z part, and leaves a pure turn about y. h takes the sign of x, so a unit
        // axis (-0.6, 0, 0.8) stays as it is instead of flipping to +0.6.
        const float x = s.v[0].x / l0, y = s.v[0].y / l0;
        float h = std::sqrt(x * x + y * y);
        const float heading = std::atan2(y, x);
        if (!(heading >= -MATH_PI * 0.5f && heading <= MATH_PI * 0.5f))
            h = -h;
        const float theta = std::atan2(-s.v[0].z / l0, h);
        const float c = std::cos(theta), sn = std::sin(theta);
        out.Set(Vector(l0 * c, 0.0f, -l0 * sn, 0.0f), Vector(0.0f, l1, 0.0f, 0.0f), Vector(l2 * sn, 0.0f, l2 * c, 0.0f),
                s.v[3]);
        return;
    }

    // d is the unit direction from the object to the camera, so the two positions must differ.
    Vector d = cam.v[3] - s.v[3];
    d.Mul(1.0f / d.Length());

    switch (mode)
    {
    case FACECAMERA_SCREEN_FULL:
        out.v[0] = cam.v[0] * l0;
        out.v[1] = cam.v[1] * l1;
        out.v[2] = cam.v[2] * l2;
        break;
    case FACECAMERA_CAMERA_FULL:
        // z points straight at the camera, so the facing varies with the object's position,
        // whereas the screen-full mode gives every object the camera's own axes.
        out.v[2].Set(l2 * d.x, l2 * d.y, l2 * d.z, 0.0f);
        out.v[0] = Fit(Cross(cam.v[1], d), l0);
        out.v[1] = Fit(Cross(cam.v[0], d), l1);
        break;
    case FACECAMERA_FIX_X:
    case FACECAMERA_SCREEN_FIX_X:
    {
        // The fixed x row is kept as it is. Row 1 must come first, because row 2 is built from it
        // and ends up as the part of toward that is perpendicular to x.
        const Vector& toward = mode == FACECAMERA_FIX_X ? d : cam.v[2];
        out.v[0] = s.v[0];
        out.v[1] = Fit(Cross(toward, s.v[0]), l1);
        out.v[2] = Fit(Cross(s.v[0], out.v[1]), l2);
        break;
    }
    case FACECAMERA_FIX_Y:
    case FACECAMERA_SCREEN_FIX_Y:
    {
        // Here row 0 comes first and z follows as x cross y. With y = (0, 1, 0) and toward = (0,
        // 0, -1) this gives x = (1, 0, 0) and z = (0, 0, 1).
        const Vector& toward = mode == FACECAMERA_FIX_Y ? d : cam.v[2];
        out.v[0] = Fit(Cross(toward, s.v[1]), l0);
        out.v[1] = s.v[1];
        out.v[2] = Fit(Cross(out.v[0], s.v[1]), l2);
        break;
    }
    default:  // camera offset: orientation unchanged
        out.v[0] = s.v[0];
        out.v[1] = s.v[1];
        out.v[2] = s.v[2];
        break;
    }
    out.v[3] = s.v[3] + d * offset;
}
