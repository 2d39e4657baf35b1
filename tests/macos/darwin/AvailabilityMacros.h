// GoogleTest includes it when __APPLE__ is defined and uses none of its
// macros in the headers our tests include.
#pragma once
