#pragma once
// Several QtTest classes in one test program: each registers itself with QV_REGISTER_TEST and
// the shared main() runs them all, so that a folder has one binary however many files it has.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace qvtest {

using Factory = std::function<std::unique_ptr<QObject>()>;

std::vector<std::pair<const char*, Factory>>& registry();

struct Registrar {
  Registrar(const char* name, Factory f) { registry().emplace_back(name, std::move(f)); }
};

}  // namespace qvtest

#define QV_REGISTER_TEST(Class)                                                    \
  static const qvtest::Registrar qv_registrar_##Class{#Class, [] {                 \
    return std::unique_ptr<QObject>(new Class);                                   \
  }};
