#include "Core/CatmullRom.h"

#include <cfloat>

void CatmullRom(Vector& out, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    Vector r = p1 * 2.0f;
    r.MulAdd(p2 - p0, t);
    r.MulAdd(p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3, t2);
    r.MulAdd(p1 * 3.0f - p0 - p2 * 3.0f + p3, t3);
    out = r * 0.5f;
}

void CatmullRomTangent(Vector& out, const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3, float t)
{
    Vector r = p2 - p0;
    r.MulAdd(p0 * 4.0f - p1 * 10.0f + p2 * 8.0f - p3 * 2.0f, t);
    r.MulAdd(p1 * 9.0f - p0 * 3.0f - p2 * 9.0f + p3 * 3.0f, t * t);
    out = r * 0.5f;
}

void CatmullRomNearestPoint(Vector& outPoint, float& outT, float& outLength, const Vector& position, const Vector& p0,
                            const Vector& p1, const Vector& p2, const Vector& p3)
{
    Vector bestPoint = p1;
    float bestT = 0.0f, bestLength = 0.0f;
    float best = FLT_MAX;
    Vector previous = p1;
    float length = 0.0f;
    for (int i = 0; i <= 128; ++i)
    {
        const float t = float(i) * 0.0078125f;
        Vector p;
        CatmullRom(p, p0, p1, p2, p3, t);
        length += p.Distance(previous);
        const float d = p.Distance2(position);
        if (d < best)
        {
            bestPoint = p;
            bestT = t;
            bestLength = length;
            best = d;
        }
        previous = p;
    }
    outPoint = bestPoint;
    outT = bestT;
    outLength = bestLength;
}
