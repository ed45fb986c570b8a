# gnuplot -e "dir='OUTDIR'" spinlat.gp: the spinlat experiment beside the exact
# solution of the square lattice; writes OUTDIR/spinlat.png.
if (!exists("dir")) dir = "experiments-out"
set terminal pngcairo size 900,600 noenhanced
set output dir."/spinlat.png"
set xlabel "T (J = 1)"
set ylabel "per spin"
set key right center
# Points without a bar: logstats found no plateau (the run is short for its tau_int).
Tc = 2 / log(1 + sqrt(2))
coth(x) = cosh(x) / sinh(x)
kappa(T) = 2 * sinh(2 / T) / cosh(2 / T)**2
e(T) = -coth(2 / T) * (1 + 2 / pi * (2 * tanh(2 / T)**2 - 1) * EllipticK(kappa(T) < 1 ? kappa(T) : 0.999999999))
m(T) = T < Tc ? (1 - sinh(2 / T)**-4)**0.125 : 0
set samples 1000
set xrange [1.4:3.6]
set yrange [-2.1:1.1]
set arrow from Tc, graph 0 to Tc, graph 1 nohead dashtype 2
plot e(x) title "energy, exact (Onsager)" lc rgb "blue", \
     m(x) title "magnetisation, exact (Yang)" lc rgb "red", \
     dir."/spinlat.dat" using 1:2 with points pt 7 lc rgb "blue" title "energy per spin, spinlat L = 128", \
     dir."/spinlat.dat" using 1:2:3 with yerrorbars pt 7 lc rgb "blue" notitle, \
     dir."/spinlat.dat" using 1:4 with points pt 5 lc rgb "red" title "|magnetisation| per spin, spinlat L = 128", \
     dir."/spinlat.dat" using 1:4:5 with yerrorbars pt 5 lc rgb "red" notitle
