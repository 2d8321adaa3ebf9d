"""One data row of each Oskaril generator family, edited: (case, generator
folder and generator under models/, data file, text in the file, its
replacement, what depends on it: generated file -> the stores whose lines
change there (a table row counts as the store of its temporary), or the
message the generator stops with).

Where a generator checks its links against the model, the edit keeps the
value (a sum's terms in another order): a changed value stops it at the
check."""
J = "oskaril/generator/jacobian"
D = J + "/data/"
G = "oskaril/generated/jacobian/"
TABLES = "oskaril/generated/tables/"

CASES = [
    ("links 1 to 18, a literal", J, "generate_chunks_01_18.py", D + "links_01_18.txt",
     "T[874] = -1.0 × w[29]", "T[874] = -2.0 × w[29]",
     {G + "jacobianchunk01.cpp": ["T[874]"]}),
    ("links 19 to 36, a literal", J, "generate_chunks_19_36.py", D + "links_19_36.txt",
     "5377 = -1.7320508075688774 X", "5377 = -1.5 X",
     {G + "jacobianchunk19.cpp": ["T[5377]"], TABLES + "chunks_19_36.tsv": ["T[5377]"]}),
    ("links 19 to 36, a temporary given twice", J, "generate_chunks_19_36.py", D + "links_19_36.txt",
     "5377 = -1.7320508075688774 X - 0.9999999999999996 Y\n",
     "5377 = -1.7320508075688774 X - 0.9999999999999996 Y\n5377 = X\n",
     "links_19_36.txt:271: temporary 5377 twice\n"),
    ("links 37 to 44, a sum's order", J, "generate_chunks_37_44.py", D + "links_37_44.txt",
     "t[11748] = t[11746] - t[11747] - t[11556]", "t[11748] = t[11746] - t[11556] - t[11747]",
     {G + "jacobianchunk44.cpp": ["T[11748]"]}),
    ("links 46 and 47, a sum's order", J, "generate_chunks_46_47.py", D + "links_46_47.txt",
     "T[12277] = t[12276] - t[11547] - t[12271]", "T[12277] = t[12276] - t[12271] - t[11547]",
     {G + "jacobianchunk46.cpp": ["T[12277]"], TABLES + "chunks_46_47.tsv": ["T[12277]"]}),
    ("links 48 and 49, a sum's order", J, "generate_chunks_48_49.py", D + "links_48_49.txt",
     "T[12624] = t[12623] - t[11568] - t[11571]", "T[12624] = t[12623] - t[11571] - t[11568]",
     {G + "jacobianchunk48.cpp": ["T[12624]"], TABLES + "chunks_48_49.tsv": ["T[12624]"]}),
    # Row 317 is row 316 rewritten: the coefficient stands once, in row 316.
    ("links 50 to 67, a literal", J, "generate_chunks_50_67.py", D + "links_50_67.txt",
     "T[16080] = 6.0000000000000036·T[16059]", "T[16080] = 6.5·T[16059]",
     {G + "jacobianchunk61.cpp": ["T[16080]"], G + "jacobianchunk65.cpp": ["T[16922]"],
      TABLES + "chunks_50_67.tsv": ["T[16080]", "T[16922]"]}),
    ("links 50 to 67, a statement given twice", J, "generate_chunks_50_67.py", D + "links_50_67.txt",
     "T[16128] = T[16124] − T[16125] − T[16126] − T[16127]\n",
     "T[16128] = T[16124] − T[16125] − T[16126] − T[16127]\nT[16080] = 6.0000000000000036·T[16059]·T[5819]\n",
     "models/oskaril/generator/jacobian/data/links_50_67.txt:147: T[16080] is given again; it is given at "
     "models/oskaril/generator/jacobian/data/links_50_67.txt:44\n"),
    ("links 68 to 75, a literal", J, "generate_chunks_68_75.py", D + "links_68_75.txt",
     "18658 = 0.8660254037844383 × 18651", "18658 = 0.5 × 18651",
     {G + "jacobianchunk72.cpp": ["T[18658]"]}),
    ("assembly, an entry form", J, "generate_assembly.py", D + "forms_group28.tsv",
     "168\t101\tT[11381] + T[11385] - 3.0 * T[11386]", "168\t101\tT[11381] + T[11385] - 2.5 * T[11386]",
     {G + "jacobianassembly7.cpp": ["jac[168 + 354 * 101]"]}),
    ("network, a start value", "oskaril/generator", "generate_network.py",
     "oskaril/generator/data/network_iteration_variables.tsv",
     "network_QBX.K_NAVU_NOLAKS3_0.n.I[2, 1].im\t931\t0.0", "network_QBX.K_NAVU_NOLAKS3_0.n.I[2, 1].im\t931\t0.5",
     {"oskaril/generated/oskarilnetworkdata.cpp": ["w[931]"]}),

    # A second giving of what a line gives stops the generator at that line.
    ("links 1 to 18, a temporary given twice", J, "generate_chunks_01_18.py", D + "links_01_18.txt",
     "T[875] = -1.0 × w[31]\n", "T[875] = -1.0 × w[31]\nT[874] = -1.0 × w[29]\n",
     "models/oskaril/generator/jacobian/data/links_01_18.txt:12: T[874] is given again; it is given at models/oskaril/generator/jacobian/data/links_01_18.txt:10\n"),
    ("links 37 to 44, a temporary given twice", J, "generate_chunks_37_44.py", D + "links_37_44.txt",
     "t[11749] = t[11748] + t[11551]", "t[11748] = t[11746]\nt[11749] = t[11748] + t[11551]",
     "models/oskaril/generator/jacobian/data/links_37_44.txt:11: T[11748] is given again; it is given at models/oskaril/generator/jacobian/data/links_37_44.txt:10\n"),
    ("links 46 and 47, a temporary given twice", J, "generate_chunks_46_47.py", D + "links_46_47.txt",
     "T[12277] = t[12276] - t[11547] - t[12271]", "T[12276] = t[11793] | x\nT[12277] = t[12276] - t[11547] - t[12271]",
     "models/oskaril/generator/jacobian/data/links_46_47.txt:16: T[12276] is given again; it is given at models/oskaril/generator/jacobian/data/links_46_47.txt:15\n"),
    ("links 48 and 49, a temporary given twice", J, "generate_chunks_48_49.py", D + "links_48_49.txt",
     "T[12625] = t[12588] * t[11714]", "T[12624] = t[12588]\nT[12625] = t[12588] * t[11714]",
     "models/oskaril/generator/jacobian/data/links_48_49.txt:11: T[12624] is given again; it is given at models/oskaril/generator/jacobian/data/links_48_49.txt:10\n"),
    ("links 68 to 75, a temporary given twice", J, "generate_chunks_68_75.py", D + "links_68_75.txt",
     "18626 = 18625 − 16018", "18625 = 16018 | x\n18626 = 18625 − 16018",
     "models/oskaril/generator/jacobian/data/links_68_75.txt:11: T[18625] is given again; it is given at models/oskaril/generator/jacobian/data/links_68_75.txt:10\n"),
    ("assembly, an entry form given twice", J, "generate_assembly.py", D + "forms_group28.tsv",
     "168\t2\tw[1125]", "168\t1\tw[1125]\n168\t2\tw[1125]",
     "models/oskaril/generator/jacobian/data/forms_group28.tsv:5: entry (168, 1) is given again; it is given at models/oskaril/generator/jacobian/data/forms_group28.tsv:4\n"),
    ("network, an iteration variable given twice", "oskaril/generator", "generate_network.py",
     "oskaril/generator/data/network_iteration_variables.tsv",
     "network_QBX.K_NAVU_NOLAKS3_0.n.I[2, 1].im\t931\t0.0\n",
     "network_QBX.K_NAVU_NOLAKS3_0.n.I[2, 1].im\t931\t0.0\nnetwork_QBX.K_NAVU_NOLAKS3_0.n.I[2, 1].im\t931\t0.0\n",
     "models/oskaril/generator/data/network_iteration_variables.tsv:6: iteration variable "
     "network_QBX.K_NAVU_NOLAKS3_0.n.I[2, 1].im is given again; it is given at "
     "models/oskaril/generator/data/network_iteration_variables.tsv:5\n"),
]
