// Placeholder until the typed hash table lands: the process-wide host function
// table only needs to exist.
#pragma once

class HashTable {};
