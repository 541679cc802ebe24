#pragma once
// What a list does with an entry that is already in it.
enum TDuplicates { dupIgnore, dupAccept, dupError };
