// Hot loops built twice, for AVX2 with FMA and for plain x86-64; the loader
// picks one when the library loads.
#pragma once

#define KESTROV_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
