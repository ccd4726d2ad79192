#pragma once
// ObjectPointingModule: the ray along which an object points: an origin, a unit direction, a length and the
// view angle of whoever looks along it. A tank refreshes it every step from its gun (the player's tank from
// the gun towards the auto-aim point); the outline module searches its highlight cone along it.
#include "SDK/math/Vector3.h"

class GameObject;

// The view angle that gives the outline's highlight cone its 5 degree half angle (radians).
constexpr float POINTING_DEFAULT_VIEW_ANGLE = 0.7853982f;

class ObjectPointingModule
{
public:
    virtual ~ObjectPointingModule() = default;
    virtual void SetFlag(bool on) { m_flag = on; }
    virtual Vector3 GetDirection() { return m_direction; }
    virtual void SetDirection(Vector3 direction) { m_direction = direction; }
    virtual void SetTarget(GameObject* target) { m_target = target; }
    virtual void SetOrigin(Vector3 origin) { m_origin = origin; }
    virtual void SetLength(float length) { m_length = length; }
    // origin + direction x length.
    virtual void GetPointedPosition(Vector3& out) { out = m_origin + m_direction * m_length; }
    virtual void GetOrigin(Vector3& out) { out = m_origin; }
    virtual float GetViewAngle() { return m_viewAngle; }
    virtual void SetViewAngle(float angle) { m_viewAngle = angle; }

    bool GetFlag() const { return m_flag; }
    GameObject* GetTarget() const { return m_target; }
    float GetLength() const { return m_length; }
    bool GetSecondFlag() const { return m_secondFlag; }

private:
    float m_length = 500.0f; // world units
    Vector3 m_origin;
    bool m_flag = false;
    Vector3 m_direction{0.0f, 0.0f, -1.0f};
    GameObject* m_target = nullptr; // not owned
    float m_viewAngle = POINTING_DEFAULT_VIEW_ANGLE;
    bool m_secondFlag = true;
};
