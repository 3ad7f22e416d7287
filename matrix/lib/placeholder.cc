// Placeholder until the first library source lands; remove it then.
