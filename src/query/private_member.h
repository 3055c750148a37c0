#pragma once
// Reads a private member of an engine class without touching the class's layout: an explicit
// instantiation may name a private member, and the friend it defines hands the pointer out.
//   struct tag { using type = T Class::*; friend type get(tag); };
//   template struct private_member<tag, &Class::member>;
// Each file that reads one keeps its tags and instantiations in its own unnamed namespace.

namespace {

template <typename Tag, typename Tag::type Member>
struct private_member {
    friend typename Tag::type get(Tag) { return Member; }
};

}  // namespace
