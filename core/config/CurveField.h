// Designer curves as config fields, in the curve's JSON form.
#pragma once

#include "host/content/JsonFields.h"
#include "host/math/CurveJson.h"

template <>
struct Host::FieldCodec<Host::Curve> {
    static bool Read(const Json& json, Curve& value, FieldReadContext&, std::string& error) {
        try {
            value = json.get<Curve>();
            return true;
        } catch (const std::exception& failure) {
            error = std::string("not a curve: ") + failure.what();
            return false;
        }
    }
};
